#include "about/httpsocket.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// A server that accepts the connection and then says nothing must not keep the window
// waiting for ever, nor may an endless answer (or a redirect to a large file) fill memory:
// the feed is a few hundred bytes.
constexpr int kTransferTimeoutMs = 30000;
constexpr qint64 kLargestPage = 1 << 20;

} // namespace

HTTPSocket::HTTPSocket(QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

HTTPSocket::~HTTPSocket() { Close(); }

void HTTPSocket::Get(const QString &url) {
  Close();
  QNetworkRequest request{QUrl(url)};
  request.setTransferTimeout(kTransferTimeoutMs);
  QNetworkReply *reply = manager_->get(request);
  reply_ = reply;
  tooLarge_ = false;
  connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
    if (received > kLargestPage && reply == reply_.data()) {
      tooLarge_ = true;
      reply->abort();
    }
  });
}

void HTTPSocket::Close() {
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
  reply->deleteLater();
  if (tooLarge_) {
    if (Error)
      Error(classicErrorCode(QNetworkReply::OperationCanceledError));
    return;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A status means the server answered: its page is delivered, error status or not.
  if (status.isValid() || reply->error() == QNetworkReply::NoError) {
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
