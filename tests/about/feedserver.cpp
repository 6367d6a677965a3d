/*
 * Runs a local HTTP server for the update-check tests. The constructor listens on the loopback
 * address, and each accepted connection calls readRequest when data arrives and is deleted when it
 * disconnects. readRequest gathers bytes until the head is complete, records the request once,
 * then holds the socket or hands it to answer. answer drops, redirects, or sends the page whole or
 * byte by byte through drip, according to the settings made beforehand.
 */
#include "about/feedserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <utility>

FeedServer::FeedServer() {
  // Port 0 lets the system pick a free port, which host() reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
}

FeedServer::~FeedServer() {
  // Held sockets already deleted show as null through QPointer and are skipped.
  for (const QPointer<QTcpSocket> &socket : held_) {
    if (socket)
      socket->abort();
  }
}

QString FeedServer::host() const {
  return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

void FeedServer::accept() {
  // One signal can stand for several connections, so all pending ones are taken.
  while (QTcpSocket *socket = server_.nextPendingConnection()) {
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [this, socket] { readRequest(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void FeedServer::readRequest(QTcpSocket *socket) {
  // A request may come in pieces: keep what arrived until its head is complete.
  const QByteArray request = socket->property("received").toByteArray() + socket->readAll();
  socket->setProperty("received", request);
  if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
    return;
  socket->setProperty("answered", true);
  requests << QString::fromLatin1(request.left(request.indexOf("\r\n")));
  // The path is the second space-separated word: "GET /kelvory/kelvory.xml HTTP/1.1" gives
  // "/kelvory/kelvory.xml".
  socket->setProperty("path", request.split(' ').value(1));
  if (holding_)
    held_ << socket;
  else
    answer(socket);
}

void FeedServer::answer(QTcpSocket *socket) {
  if (dropping_) {
    socket->abort();
    return;
  }
  if (!redirectPath_.isEmpty() && socket->property("path").toByteArray() == redirectPath_) {
    socket->write("HTTP/1.1 302 Found\r\nLocation: " + location_ +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    return;
  }
  // With cutShort a 40-byte page is announced as 140 bytes, and the connection closes after 40.
  const QByteArray head =
      "HTTP/1.1 " + QByteArray::number(status_) + (status_ == 200 ? " OK" : " Failed") +
      "\r\nContent-Type: text/xml\r\nContent-Length: " +
      QByteArray::number(body_.size() + (cutShort_ ? 100 : 0)) + "\r\nConnection: close\r\n\r\n";
  if (dripInterval_ > 0) {
    socket->write(head);
    drip(socket, body_);
    return;
  }
  socket->write(head + body_);
  socket->disconnectFromHost();
}

void FeedServer::drip(QTcpSocket *socket, const QByteArray &rest) {
  if (rest.isEmpty()) {
    socket->disconnectFromHost();
    return;
  }
  socket->write(rest.left(1));
  // The timer belongs to the socket, so a client that gives up ends the drip.
  QTimer::singleShot(dripInterval_, socket, [this, socket, rest] { drip(socket, rest.mid(1)); });
}

void FeedServer::releaseAnswers() {
  holding_ = false;
  // holding_ is cleared and the list taken out first, so heldCount() reads 0 afterwards.
  const QList<QPointer<QTcpSocket>> held = std::exchange(held_, {});
  for (const QPointer<QTcpSocket> &socket : held) {
    if (socket)
      answer(socket);
  }
}

// Binds a free loopback port and closes it again, leaving a port number with no listener.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

bool waitFor(const std::function<bool()> &condition, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds)
      return false;
    // Posts deferred deletions so that conditions watching a QPointer can turn true; each round
    // waits at most 10 ms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}
