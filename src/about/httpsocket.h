#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The framework's HTTP client socket: an asynchronous GET whose outcome comes back later,
// from the event loop, as one of two events. PageReceived fires for every answer the server
// gave, whatever its status; Error fires when no answer came, with a classic socket error
// number where one fits (see classicErrorCode).
class HTTPSocket : public QObject {
public:
  using InternetHeaders = QList<QNetworkReply::RawHeaderPair>;

  explicit HTTPSocket(QObject *parent = nullptr);
  ~HTTPSocket() override;

  // Starts the request and returns at once. A request still under way is abandoned.
  void Get(const QString &url);
  // Abandons the request under way: neither event follows.
  void Close();
  bool isBusy() const { return !reply_.isNull(); }

  std::function<void(const QString &url, int httpStatus, const InternetHeaders &headers,
                     const QString &content)>
      PageReceived;
  std::function<void(int code)> Error;

  // 102 (lost connection) for a refused, dropped or broken connection, 103 (name resolution
  // failed) for an unknown host; any other failure gives minus Qt's own error number, which
  // keeps it apart from the classic numbers. An answer larger than any feed (1 MiB) is cut
  // off and reported as cancelled (-5); a transfer that stalls for 30 s times out (-4).
  static int classicErrorCode(QNetworkReply::NetworkError error);

private:
  void replyFinished(QNetworkReply *reply);

  QNetworkAccessManager *manager_;
  QPointer<QNetworkReply> reply_;
  // The answer under way outgrew any feed and was abandoned.
  bool tooLarge_ = false;
};
