#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

// One HTTP GET at a time, made by the network module on Qt Network. Qt Network and the
// Kerberos, proxy and resolver libraries it brings are a tenth of what the application would
// load at start-up, for a check most sessions never run, so the module is loaded when the user
// first asks for the update check (about/networksupport.h). The application reaches it only
// through these classes.
class HttpRequest {
public:
  using Headers = QList<std::pair<QByteArray, QByteArray>>;

  virtual ~HttpRequest() = default;

  // Starts the GET and returns at once, abandoning any request under way. The outcome comes
  // later, from the event loop: `answered` for every whole answer, whatever its status, or
  // `failed` when no whole answer came within `deadline` (from now to the last byte).
  virtual void get(const QString &url, std::chrono::milliseconds deadline) = 0;
  // Abandons the request under way: no outcome follows.
  virtual void close() = 0;
  virtual bool isBusy() const = 0;

  std::function<void(const QString &url, int httpStatus, const Headers &headers,
                     const QString &content)>
      answered;
  // Qt's error number (QNetworkReply::NetworkError): TimeoutError past the deadline,
  // OperationCanceledError for an answer larger than any feed (1 MiB), which is cut off.
  std::function<void(int qtError)> failed;
};

class NetworkSupport {
public:
  virtual ~NetworkSupport() = default;

  virtual std::unique_ptr<HttpRequest> newRequest() = 0;
};

// The module's file name, and the function it hands its NetworkSupport out by.
inline constexpr char kNetworkModuleFileName[] = "libkelvorynetwork.so";
inline constexpr char kNetworkSupportFactory[] = "kelvoryNetworkSupport";
