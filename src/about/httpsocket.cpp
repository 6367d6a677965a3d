#include "about/httpsocket.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// An endless answer (or a redirect to a large file) must not fill memory: the feed is a few
// hundred bytes.
constexpr qint64 kLargestPage = 1 << 20;

} // namespace

HTTPSocket::HTTPSocket(QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), deadlineTimer_(new QTimer(this)) {
  deadlineTimer_->setSingleShot(true);
  // One deadline for the whole request: a time-out between two bytes would let a server that
  // drips a byte now and then keep the window waiting for ever.
  connect(deadlineTimer_, &QTimer::timeout, this, [this] {
    if (QNetworkReply *reply = reply_.data())
      abandon(reply, Abandoned::TooLate);
  });
}

HTTPSocket::~HTTPSocket() { Close(); }

void HTTPSocket::Get(const QString &url) {
  Close();
  QNetworkReply *reply = manager_->get(QNetworkRequest(QUrl(url)));
  reply_ = reply;
  abandoned_ = Abandoned::No;
  deadlineTimer_->start(deadline_);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
    if (received > kLargestPage && reply == reply_.data())
      abandon(reply, Abandoned::TooLarge);
  });
}

void HTTPSocket::abandon(QNetworkReply *reply, Abandoned why) {
  abandoned_ = why;
  // Aborting finishes the reply at once, and replyFinished reports why.
  reply->abort();
}

void HTTPSocket::Close() {
  deadlineTimer_->stop();
  if (QNetworkReply *reply = reply_.data()) {
    reply_.clear();
    // Aborting finishes the reply at once; cut it loose first so that no event follows.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void HTTPSocket::replyFinished(QNetworkReply *reply) {
  if (reply != reply_.data())
    return;
  reply_.clear();
  deadlineTimer_->stop();
  reply->deleteLater();
  switch (abandoned_) {
  case Abandoned::TooLarge:
    if (Error)
      Error(classicErrorCode(QNetworkReply::OperationCanceledError));
    return;
  case Abandoned::TooLate:
    if (Error)
      Error(classicErrorCode(QNetworkReply::TimeoutError));
    return;
  case Abandoned::No: break;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The server's page arrived when nothing failed, or when the failure is the page's own
  // error status. A redirect that could not be followed, or an answer cut short, leaves
  // the status of a page that never came whole.
  const bool answered =
      reply->error() == QNetworkReply::NoError || (status.isValid() && status.toInt() >= 400);
  if (answered) {
    if (PageReceived)
      PageReceived(reply->url().toString(), status.toInt(), reply->rawHeaderPairs(),
                   QString::fromUtf8(reply->readAll()));
    return;
  }
  if (Error)
    Error(classicErrorCode(reply->error()));
}

int HTTPSocket::classicErrorCode(QNetworkReply::NetworkError error) {
  switch (error) {
  case QNetworkReply::ConnectionRefusedError:
  case QNetworkReply::RemoteHostClosedError:
  case QNetworkReply::TemporaryNetworkFailureError: return 102;
  case QNetworkReply::HostNotFoundError: return 103;
  default: return -static_cast<int>(error);
  }
}
