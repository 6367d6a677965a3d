#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class HttpRequest;

// The framework's HTTP client socket: an asynchronous GET whose outcome comes back later,
// from the event loop, as one of two events. PageReceived fires for every whole answer the
// server gave, whatever its status; Error fires when no whole answer came (a failed
// connection, a redirect that could not be followed, an answer cut short, too large or too
// late), with a classic socket error number where one fits (see classicErrorCode).
// The request itself is made by the network module (about/networksupport.h), loaded by the
// first Get: this class uses nothing of Qt Network but its names and numbers.
class HTTPSocket : public QObject {
public:
  using InternetHeaders = QList<QNetworkReply::RawHeaderPair>;

  explicit HTTPSocket(QObject *parent = nullptr);
  ~HTTPSocket() override;

  // Starts the request and returns at once. A request still under way is abandoned. Nothing
  // starts, and no event follows, when the network module cannot be loaded (networkSupport()
  // tells why).
  void Get(const QString &url);
  // How long a request may take, from Get to the answer's last byte, before it is abandoned
  // and reported as timed out; kDefaultDeadline unless set. Applies to the next Get.
  static constexpr std::chrono::milliseconds kDefaultDeadline{30000};
  void setDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
  // Abandons the request under way: neither event follows.
  void Close();
  bool isBusy() const;

  std::function<void(const QString &url, int httpStatus, const InternetHeaders &headers,
                     const QString &content)>
      PageReceived;
  std::function<void(int code)> Error;

  // 102 (lost connection) for a refused, dropped or broken connection, 103 (name resolution
  // failed) for an unknown host; any other failure gives minus Qt's own error number, which
  // keeps it apart from the classic numbers: an answer not complete within the deadline
  // times out (-4, however slowly it was still coming), an answer larger than any feed
  // (1 MiB) is cut off and reported as cancelled (-5), a redirect loop gives -10 and a
  // redirect away from the web (to a file:) Qt's unknown protocol, -301.
  static int classicErrorCode(QNetworkReply::NetworkError error);

private:
  // Made by the first Get, from the network module.
  std::unique_ptr<HttpRequest> request_;
  std::chrono::milliseconds deadline_ = kDefaultDeadline;
};
