#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace platform {

// A value of the application that tests and benchmarks replace for the rest of the run, as they
// work from folders, servers and clocks of their own: the value set, else the application's own.
// Setting the empty value (an empty text, a duration of zero or less) returns to the
// application's own.
template <typename T> class RunSetting {
public:
  void set(T value) {
    if (isEmpty(value))
      value_.reset();
    else
      value_ = std::move(value);
  }

  // The value set, else what `ownValue()` gives, which is asked only then and anew each time.
  template <typename Own> T valueOr(Own ownValue) const { return value_ ? *value_ : T(ownValue()); }

private:
  static bool isEmpty(const QString &value) { return value.isEmpty(); }
  static bool isEmpty(std::chrono::milliseconds value) {
    return value <= std::chrono::milliseconds::zero();
  }

  std::optional<T> value_;
};

} // namespace platform
