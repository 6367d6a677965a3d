#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on 127.0.0.1 that answers every GET with one page. It can hold its
// answers back until the test lets them go, or drop the connection without answering.
class FeedServer {
public:
  FeedServer();
  ~FeedServer();

  // "127.0.0.1:<port>", the form the maker's host setting takes.
  QString host() const;

  void setPage(const QByteArray &body, int status = 200) {
    body_ = body;
    status_ = status;
  }
  void holdAnswers() { holding_ = true; }
  // Answers (or drops) every request held so far.
  void releaseAnswers();
  void dropInsteadOfAnswering() { dropping_ = true; }

  // The request lines received ("GET /kelvory/kelvory.xml HTTP/1.1").
  QStringList requests;
  int heldCount() const { return static_cast<int>(held_.size()); }

private:
  void accept();
  void readRequest(QTcpSocket *socket);
  void answer(QTcpSocket *socket);

  QTcpServer server_;
  QByteArray body_;
  int status_ = 200;
  bool holding_ = false;
  bool dropping_ = false;
  QList<QPointer<QTcpSocket>> held_;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// Runs the event loop until the condition holds or the time is up; says whether it held.
bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000);
