/*
 * Wraps the network module's request in the socket interface. The first Get makes one HttpRequest
 * and wires its answered and failed callbacks to PageReceived and Error; later Gets reuse it.
 * Close, called by Get and by the destructor, abandons any request under way.
 */
#include "about/httpsocket.h"

#include "about/networksupport.h"

HTTPSocket::HTTPSocket(QObject *parent) : QObject(parent) {}

HTTPSocket::~HTTPSocket() { Close(); }

void HTTPSocket::Get(const QString &url) {
  Close();
  // Without the module no request is made, so nothing starts and no event fires.
  if (!request_) {
    NetworkSupport *network = networkSupport();
    if (!network)
      return;
    request_ = network->newRequest();
    request_->answered = [this](const QString &answeredUrl, int httpStatus,
                                const HttpRequest::Headers &headers, const QString &content) {
      if (PageReceived)
        PageReceived(answeredUrl, httpStatus, headers, content);
    };
    request_->failed = [this](int qtError) {
      if (Error)
        Error(classicErrorCode(static_cast<QNetworkReply::NetworkError>(qtError)));
    };
  }
  // The deadline is read here, so setDeadline affects only requests started after it.
  request_->get(url, deadline_);
}

void HTTPSocket::Close() {
  if (request_)
    request_->close();
}

bool HTTPSocket::isBusy() const { return request_ && request_->isBusy(); }

int HTTPSocket::classicErrorCode(QNetworkReply::NetworkError error) {
  switch (error) {
  case QNetworkReply::ConnectionRefusedError:
  case QNetworkReply::RemoteHostClosedError:
  // A refused, dropped or broken connection all read as 102.
  case QNetworkReply::TemporaryNetworkFailureError: return 102;
  case QNetworkReply::HostNotFoundError: return 103;
  // Negated, so Qt's TimeoutError (4) comes out as -4 and cannot be confused with 102 or 103.
  default: return -static_cast<int>(error);
  }
}
