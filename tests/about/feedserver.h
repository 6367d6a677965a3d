#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on 127.0.0.1 that answers every GET with one page. It can hold its
// answers back until the test lets them go, drop the connection without answering, send a
// redirect for one path, or drip its page a byte at a time.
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
  // Requests for that path ("/kelvory/kelvory.xml") get a 302 to the location; others the page.
  void redirect(const QByteArray &path, const QByteArray &location) {
    redirectPath_ = path;
    location_ = location;
  }
  // The head announces a body longer than the page, so the connection closes before the
  // answer is whole.
  void cutShort() { cutShort_ = true; }
  // Sends the page's head at once, then one byte of its body every interval.
  void dripEvery(int milliseconds) { dripInterval_ = milliseconds; }

  // The request lines received ("GET /kelvory/kelvory.xml HTTP/1.1").
  QStringList requests;
  int heldCount() const { return static_cast<int>(held_.size()); }

private:
  void accept();
  void readRequest(QTcpSocket *socket);
  void answer(QTcpSocket *socket);
  void drip(QTcpSocket *socket, const QByteArray &rest);

  QTcpServer server_;
  QByteArray body_;
  int status_ = 200;
  bool holding_ = false;
  bool dropping_ = false;
  QByteArray redirectPath_;
  QByteArray location_;
  int dripInterval_ = 0;
  bool cutShort_ = false;
  QList<QPointer<QTcpSocket>> held_;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// Runs the event loop until the condition holds or the time is up; says whether it held.
bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000);
