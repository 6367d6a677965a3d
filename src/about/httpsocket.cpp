#include "about/httpsocket.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

HTTPSocket::HTTPSocket(QObject *parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

HTTPSocket::~HTTPSocket() { Close(); }

void HTTPSocket::Get(const QString &url) {
  Close();
  QNetworkRequest request{QUrl(url)};
  QNetworkReply *reply = manager_->get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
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
  case QNetworkReply::TemporaryNetworkFailureError:
    return 102;
  case QNetworkReply::HostNotFoundError:
    return 103;
  default:
    return -static_cast<int>(error);
  }
}
