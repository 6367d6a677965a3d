// The network module's side of NetworkSupport: the update check's GET on Qt Network.

#include "platform/network/networkmodule.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// An endless answer (or a redirect to a large file) must not fill memory: the feed is a few
// hundred bytes.
constexpr qint64 kLargestPage = 1 << 20;

class QtHttpRequest final : public HttpRequest {
public:
  QtHttpRequest() {
    deadlineTimer_.setSingleShot(true);
    // One deadline for the whole request: a time-out between two bytes would let a server that
    // drips a byte now and then keep the window waiting for ever.
    QObject::connect(&deadlineTimer_, &QTimer::timeout, &context_, [this] {
      if (QNetworkReply *reply = reply_.data())
        abandon(reply, Abandoned::TooLate);
    });
  }
  ~QtHttpRequest() override { close(); }

  void get(const QString &url, std::chrono::milliseconds deadline) override {
    close();
    QNetworkReply *reply = manager_.get(QNetworkRequest(QUrl(url)));
    reply_ = reply;
    abandoned_ = Abandoned::No;
    deadlineTimer_.start(deadline);
    QObject::connect(reply, &QNetworkReply::finished, &context_,
                     [this, reply] { replyFinished(reply); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context_,
                     [this, reply](qint64 received, qint64) {
                       if (received > kLargestPage && reply == reply_.data())
                         abandon(reply, Abandoned::TooLarge);
                     });
  }

  void close() override {
    deadlineTimer_.stop();
    if (QNetworkReply *reply = reply_.data()) {
      reply_.clear();
      // Aborting finishes the reply at once; cut it loose first so that no outcome follows.
      reply->disconnect(&context_);
      reply->abort();
      reply->deleteLater();
    }
  }

  bool isBusy() const override { return !reply_.isNull(); }

private:
  // Why the request under way was abandoned by the request itself.
  enum class Abandoned { No, TooLarge, TooLate };

  void abandon(QNetworkReply *reply, Abandoned why) {
    abandoned_ = why;
    // Aborting finishes the reply at once, and replyFinished reports why.
    reply->abort();
  }

  void replyFinished(QNetworkReply *reply) {
    if (reply != reply_.data())
      return;
    reply_.clear();
    deadlineTimer_.stop();
    reply->deleteLater();
    switch (abandoned_) {
    case Abandoned::TooLarge:
      if (failed)
        failed(QNetworkReply::OperationCanceledError);
      return;
    case Abandoned::TooLate:
      if (failed)
        failed(QNetworkReply::TimeoutError);
      return;
    case Abandoned::No: break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The server's page arrived when nothing failed, or when the failure is the page's own
    // error status. A redirect that could not be followed, or an answer cut short, leaves
    // the status of a page that never came whole.
    const bool whole =
        reply->error() == QNetworkReply::NoError || (status.isValid() && status.toInt() >= 400);
    if (whole) {
      if (answered)
        answered(reply->url().toString(), status.toInt(), reply->rawHeaderPairs(),
                 QString::fromUtf8(reply->readAll()));
      return;
    }
    if (failed)
      failed(reply->error());
  }

  // Declared first, destroyed last: the connections made on it end with the request.
  QObject context_;
  QNetworkAccessManager manager_;
  QTimer deadlineTimer_;
  QPointer<QNetworkReply> reply_;
  Abandoned abandoned_ = Abandoned::No;
};

class ModuleNetworkSupport final : public NetworkSupport {
public:
  std::unique_ptr<HttpRequest> newRequest() override { return std::make_unique<QtHttpRequest>(); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) NetworkSupport *kelvoryNetworkSupport() {
  static ModuleNetworkSupport support;
  return &support;
}
