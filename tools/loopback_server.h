#pragma once

// A small HTTP server on 127.0.0.1, plain or over TLS: one thread per connection, every request
// recorded, each answered with whatever raw bytes the handler returns. The demo site serves its
// pages with it; tests use it to misbehave on purpose (never answering, closing in the middle of
// a body) and, with a TestCa identity, to speak https.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/test_ca.h"

struct ssl_ctx_st;  // OpenSSL's SSL_CTX

namespace gallery {

struct RecordedRequest {
  std::string method;
  std::string target;                // as on the request line
  std::vector<std::string> headers;  // "Name: value", in order
  std::string body;

  // The value of the first header of that name (case ignored), or "".
  [[nodiscard]] std::string Header(const std::string& name) const;
  [[nodiscard]] int CountHeader(const std::string& name) const;
};

struct Reply {
  std::string raw;       // written as it stands
  int holdMs = 0;        // then the connection stays open this long, silent
  int trickleMs = 0;     // or, when set, one more byte every trickleMs for as long as the client
                         // reads (an endless slow body)
  int trickleBytes = 0;  // when set, the trickle ends after this many bytes (a slow, whole body)
};

// "HTTP/1.1 <status>" with the given header lines, Content-Length and body.
Reply MakeReply(const std::string& status, const std::vector<std::string>& headers,
                const std::string& body);

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Listens on port (0: any free port). port() is 0 when the port could not be had.
  explicit LoopbackServer(Handler handler, int port = 0);
  // The same over TLS with the given certificate and key (see TestCa). port() is 0 when the
  // identity is unusable.
  LoopbackServer(Handler handler, const TlsIdentity& tls, int port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] bool secure() const { return tls_ != nullptr; }
  // "http://127.0.0.1:<port>" + path, or "https://…" over TLS.
  [[nodiscard]] std::string Url(const std::string& path) const;
  [[nodiscard]] std::vector<RecordedRequest> requests() const;

 private:
  void Listen(int port);
  void AcceptLoop();
  void Serve(int fd);

  Handler handler_;
  ssl_ctx_st* tls_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  // Connection threads run detached (a long-running server must not pile up finished threads);
  // the destructor waits until none is left.
  int activeConnections_ = 0;
  std::condition_variable connectionsDone_;
};

}  // namespace gallery
