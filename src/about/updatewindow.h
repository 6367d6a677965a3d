#pragma once

#include "about/httpsocket.h"
#include "platform/window.h"

#include <QPointer>

#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;

// The update check: asks the maker's feed for the newest version, then confirms that this
// one is current, offers the upgrade, or reports the communication error. Each instance
// sends one request, from its Open event, and closes itself after the outcome.
class UpdateWindow : public platform::Window {
public:
  // The socket control placed on the window: an HTTP socket that knows its window.
  class hpSocket : public HTTPSocket {
  public:
    explicit hpSocket(platform::Window *window);

    // The control's place in a control array; -1, since this window has none.
    int Index = -1;
    QPointer<platform::Window> ownerWindow;

    void _SetWindow(platform::Window *window) { ownerWindow = window; }
    platform::Window *Window() const { return ownerWindow; }
  };

  UpdateWindow();

  QLabel *StaticText1 = nullptr;
  QProgressBar *ProgressBar1 = nullptr;
  QPushButton *PushButton1 = nullptr;
  hpSocket *hp = nullptr;

  void Layout();
  void CreateControls();
  void _CreateControls0();
  void PushButton1_Action();
  void hp_PageReceived(const QString &url, int httpStatus,
                       const HTTPSocket::InternetHeaders &headers, const QString &content);
  void hp_Error(int code);
  void AddMenuHandlers();

  static QString startTag(const QString &name);
  static QString endTag(const QString &name);
  void askUpgrade(const QString &version, const QString &description, const QString &url,
                  bool free);
  static QString returnValue(const QString &content, const QString &name);

  // Whether a feed version names this application's version: its first three dot-separated
  // fields against the major, minor and bug numbers.
  static bool isCurrentVersion(const QString &version, int major, int minor, int bug);

  // The code reported for a successful answer that is not the feed: Qt's number for a
  // protocol failure ("invalid or unexpected response"), negative like every Qt number here.
  static constexpr int kNotTheFeed = -static_cast<int>(QNetworkReply::ProtocolFailure);

protected:
  void Event_Open() override;
  void Event_Close() override;
};

UpdateWindow &updateWindow();

// How long the check waits for the whole feed before it reports a time-out (30 s). Tests
// shorten it for the rest of the run; zero returns to 30 s.
std::chrono::milliseconds updateCheckDeadline();
void setUpdateCheckDeadline(std::chrono::milliseconds deadline);
