#pragma once

#include <QSize>

// The screen of a test, set to the size of a user's screen through the offscreen platform's own
// configuration, and given back its former size when the object goes. The offscreen platform
// has one screen; on any other platform nothing changes and applied() is false.
class ScreenSize {
public:
  explicit ScreenSize(QSize size);
  ~ScreenSize();

  ScreenSize(const ScreenSize &) = delete;
  ScreenSize &operator=(const ScreenSize &) = delete;

  bool applied() const { return applied_; }

private:
  bool applied_ = false;
  QSize former_;
};
