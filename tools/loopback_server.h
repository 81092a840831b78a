#pragma once

// A small HTTP server on 127.0.0.1, plain or over TLS: one thread per connection, every request
// recorded, each answered with whatever raw bytes the handler returns. The demo site serves its
// pages with it; tests use it to misbehave on purpose (never answering, closing in the middle of
// a body, closing idle connections), with a TestCa identity to speak https, and benchmarks to
// stand in for a distant server (the link model below).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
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
  int connection = 0;  // the connection it came on: 1 for the server's first, counting up

  // The value of the first header of that name (case ignored), or "".
  [[nodiscard]] std::string Header(const std::string& name) const;
  [[nodiscard]] int CountHeader(const std::string& name) const;
};

struct Reply {
  std::string raw;         // written as it stands
  int holdMs = 0;          // then the connection stays open this long, silent
  int trickleMs = 0;       // or, when set, one more byte every trickleMs for as long as the client
                           // reads (an endless slow body)
  int trickleBytes = 0;    // when set, the trickle ends after this many bytes (a slow, whole body)
  bool keepAlive = false;  // the reply is complete and framed: the connection may carry more
};

// "HTTP/1.1 <status>" with the given header lines, Content-Length and body; the connection may
// be kept for further requests.
Reply MakeReply(const std::string& status, const std::vector<std::string>& headers,
                const std::string& body);

// What the server does with a connection after a reply that lets it be kept.
enum class IdleConnections {
  kKeep,   // wait for the next request on it (HTTP/1.1 persistent connections)
  kClose,  // close it at once, as a server whose idle timeout is zero
  // keep it open, but when the next request arrives close it unanswered: the server's idle
  // timeout firing just as the client reuses the connection
  kCloseOnNextRequest,
};

// A model of a distant server, for a loopback that is otherwise instant. It is a model, not a
// measurement: the server waits before each reply as long as the exchange would have taken on a
// link with the given round-trip time, counting one round trip for every response, one more
// before the first response on a new connection (the TCP handshake), and one more again on a TLS
// connection (the TLS handshake). Bandwidth, slow start and packet loss are not modelled.
struct LinkModel {
  std::chrono::milliseconds roundTrip{0};
};

// The name the server's threads carry (/proc/<pid>/task/<tid>/comm), so that a count of the
// process's threads can leave out those of a server that stands in for a distant site.
inline constexpr char kLoopbackThreadName[] = "loopback-server";

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Listens on port (0: any free port). port() is 0 when the port could not be had. Another
  // loopback address ("127.0.0.2") stands for a second host.
  explicit LoopbackServer(Handler handler, int port = 0, std::string address = "127.0.0.1");
  // The same over TLS with the given certificate and key (see TestCa). port() is 0 when the
  // identity is unusable.
  LoopbackServer(Handler handler, const TlsIdentity& tls, int port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] bool secure() const { return tls_ != nullptr; }
  // "http://127.0.0.1:<port>" + path (or the address listened on), or "https://…" over TLS.
  [[nodiscard]] std::string Url(const std::string& path) const;
  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  // Connections accepted so far, a request on them or not: whether anything reached the server.
  [[nodiscard]] int connectionsAccepted() const;

  // Both take effect from the next request on; the defaults are kKeep and an instant link.
  void SetIdleConnections(IdleConnections mode) { idleMode_ = mode; }
  void SetLinkModel(LinkModel link) { roundTripMs_ = static_cast<int>(link.roundTrip.count()); }
  // Closes every connection that is waiting for a request now, as a server's idle timeout would.
  void CloseIdleConnections();

 private:
  void Listen(int port);
  void AcceptLoop();
  void Serve(int fd, int id);
  // Waits for the reply's share of the link model.
  void Delay(bool firstReply) const;
  void SetIdle(int fd, bool idle);

  Handler handler_;
  ssl_ctx_st* tls_ = nullptr;
  std::string address_ = "127.0.0.1";
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<IdleConnections> idleMode_{IdleConnections::kKeep};
  std::atomic<int> roundTripMs_{0};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  // Connection threads run detached (a long-running server must not pile up finished threads);
  // the destructor waits until none is left.
  int activeConnections_ = 0;
  int connectionsAccepted_ = 0;
  std::map<int, bool> open_;  // socket of each connection, and whether it waits for a request
  std::condition_variable connectionsDone_;
};

}  // namespace gallery
