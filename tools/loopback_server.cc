/*
 * Serves HTTP on a loopback address with one detached thread per connection. Listen binds the
 * socket and starts AcceptLoop, which polls the listening socket, accepts and hands each socket to
 * Serve. Serve reads each request with ReadRequest, records it, asks the handler for a reply,
 * waits out the link model, then writes the reply and may trickle or hold. The mutex guards the
 * recorded requests, the counters and the map of open sockets with their idle flags. The
 * destructor stops accepting, shuts down the open sockets and waits until every connection thread
 * has finished.
 */
#include "tools/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/ascii_case.h"

namespace gallery {
namespace {

// One accepted connection, plain or TLS. The server closes the socket after the channel went.
class Channel {
 public:
  // ssl_ stays null without a context or when SSL_new fails, and Open then refuses a secure
  // connection.
  Channel(int fd, SSL_CTX* tls) : fd_(fd) {
    if (tls && (ssl_ = SSL_new(tls)) != nullptr) SSL_set_fd(ssl_, fd);
  }
  ~Channel() {
    if (ssl_) {
      if (handshakeDone_) SSL_shutdown(ssl_);  // close_notify, not waiting for the peer's
      SSL_free(ssl_);
    }
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // False when a TLS client gave up on the handshake (for example it rejected the certificate).
  bool Open(bool secure) {
    if (!secure) return true;
    // SSL_accept returns 1 only for a completed handshake, so shutdown in the destructor runs only
    // after one.
    handshakeDone_ = ssl_ && SSL_accept(ssl_) == 1;
    return handshakeDone_;
  }
  ssize_t Recv(char* buffer, std::size_t size) {
    if (!ssl_) return ::recv(fd_, buffer, size, 0);
    const int n = SSL_read(ssl_, buffer, static_cast<int>(size));
    // A result of 0 or below becomes -1, so callers test one failure value whatever the channel.
    return n > 0 ? n : -1;
  }
  ssize_t Send(const char* data, std::size_t size) {
    if (!ssl_) return ::send(fd_, data, size, MSG_NOSIGNAL);
    const int n = SSL_write(ssl_, data, static_cast<int>(size));
    return n > 0 ? n : -1;
  }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  bool handshakeDone_ = false;
};

SSL_CTX* ServerContext(const TlsIdentity& tls) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return nullptr;
  // A length of -1 makes the BIO read up to the terminating NUL, which the std::string keeps after
  // its data.
  BIO* certBio = BIO_new_mem_buf(tls.certificatePem.data(), -1);
  BIO* keyBio = BIO_new_mem_buf(tls.keyPem.data(), -1);
  X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
  EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
  const bool ok = cert && key && SSL_CTX_use_certificate(ctx, cert) == 1 &&
                  SSL_CTX_use_PrivateKey(ctx, key) == 1 && SSL_CTX_check_private_key(ctx) == 1;
  // The context holds its own references once the certificate and key are in use, so these frees
  // drop only the local ones; each also accepts null.
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(certBio);
  BIO_free(keyBio);
  if (!ok) {
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  return ctx;
}

// Reads one request; data holds what was received beyond the requests before it.
bool ReadRequest(Channel& channel, std::string& data, RecordedRequest* request) {
  char buffer[4096];
  std::size_t headerEnd = std::string::npos;
  // data may already hold a whole header from bytes read together with the request before, in
  // which case no read happens.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = channel.Recv(buffer, sizeof buffer);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t lineStart = 0;
  bool first = true;
  std::size_t contentLength = 0;
  while (lineStart < headerEnd) {
    const std::size_t lineEnd = data.find("\r\n", lineStart);
    const std::string line = data.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      const std::size_t a = line.find(' ');
      const std::size_t b = line.rfind(' ');
      request->method = line.substr(0, a);
      // Splitting at the first and last space keeps a target that contains spaces whole.
      request->target = line.substr(a + 1, b - a - 1);
      first = false;
      continue;
    }
    request->headers.push_back(line);
    if (platform::AsciiStartsWithIgnoringCase(line, "Content-Length:")) {
      contentLength = std::stoul(line.substr(15));
    }
  }
  // Drops the header and its blank line, so data begins with the body.
  data.erase(0, headerEnd + 4);
  while (data.size() < contentLength) {
    const ssize_t n = channel.Recv(buffer, sizeof buffer);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  request->body = data.substr(0, contentLength);
  // Bytes beyond this body stay in data for the next call on the same connection.
  data.erase(0, contentLength);
  return true;
}

void SendAll(Channel& channel, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = channel.Send(data.data() + sent, data.size() - sent);
    // Stops at the first failed write, so the client may get only part of the reply.
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const std::string& h : headers) {
    // The name must be followed directly by a colon, so "ETag" does not match a line starting
    // "ETags:"; spaces after the colon are skipped, and "ETag:" alone gives "".
    if (h.size() > name.size() && h[name.size()] == ':' &&
        platform::AsciiStartsWithIgnoringCase(h, name)) {
      const std::size_t value = h.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? "" : h.substr(value);
    }
  }
  return "";
}

int RecordedRequest::CountHeader(const std::string& name) const {
  int count = 0;
  for (const std::string& h : headers) {
    if (h.size() > name.size() && h[name.size()] == ':' &&
        platform::AsciiStartsWithIgnoringCase(h, name)) {
      ++count;
    }
  }
  return count;
}

Reply MakeReply(const std::string& status, const std::vector<std::string>& headers,
                const std::string& body) {
  std::string raw = "HTTP/1.1 " + status + "\r\n";
  for (const std::string& h : headers) raw += h + "\r\n";
  // Content-Length is always added here, so the headers passed in must not carry their own.
  raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  Reply reply{raw + body};
  reply.keepAlive = true;
  return reply;
}

LoopbackServer::LoopbackServer(Handler handler, int port, std::string address)
    : handler_(std::move(handler)), address_(std::move(address)) {
  Listen(port);
}

LoopbackServer::LoopbackServer(Handler handler, const TlsIdentity& tls, int port)
    : handler_(std::move(handler)), tls_(ServerContext(tls)) {
  if (tls_) {
    Listen(port);
  } else {
    // port_ stays 0, which tells the caller the identity was unusable.
    acceptor_ = std::thread([] {});  // nothing to accept; the destructor still joins
  }
}

void LoopbackServer::Listen(int port) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) == 1 &&
      ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::listen(listenFd_, 64) == 0) {
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  // Started even when binding failed, as the destructor joins it; AcceptLoop then ends at once
  // because port_ is 0.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  // Joining first means no connection can be accepted after the sockets below are shut down.
  acceptor_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  std::unique_lock<std::mutex> lock(mutex_);
  // Connections waiting for a further request would wait for ever.
  for (const auto& [fd, idle] : open_) ::shutdown(fd, SHUT_RDWR);
  connectionsDone_.wait(lock, [this] { return activeConnections_ == 0; });
  // Freed only after every channel that used the context has gone.
  SSL_CTX_free(tls_);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return (tls_ ? "https://" : "http://") + address_ + ":" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int LoopbackServer::connectionsAccepted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connectionsAccepted_;
}

void LoopbackServer::CloseIdleConnections() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [fd, idle] : open_) {
    // Only idle sockets: a connection in the middle of a reply finishes it, and its read of the
    // next request then fails.
    if (idle) ::shutdown(fd, SHUT_RDWR);
  }
}

void LoopbackServer::AcceptLoop() {
  pthread_setname_np(pthread_self(), kLoopbackThreadName);
  while (!stopping_ && port_ != 0) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms timeout bounds how long the loop takes to notice stopping_.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int id = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted before the thread starts, so the destructor's wait cannot miss a connection just
      // accepted.
      ++activeConnections_;
      id = ++connectionsAccepted_;
      open_[fd] = false;
    }
    std::thread([this, fd, id] {
      pthread_setname_np(pthread_self(), kLoopbackThreadName);
      Serve(fd, id);
      // OpenSSL frees this thread's state (its random generators) now rather than at thread exit,
      // which may come after the destructor has let the process end: a kept connection's thread
      // ends only then.
      OPENSSL_thread_stop();
      std::lock_guard<std::mutex> lock(mutex_);
      open_.erase(fd);
      ::close(fd);  // under the lock, so no shutdown can reach a socket number given out again
      --activeConnections_;
      connectionsDone_.notify_all();
    }).detach();
  }
}

void LoopbackServer::SetIdle(int fd, bool idle) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_[fd] = idle;
}

void LoopbackServer::Delay(bool firstReply) const {
  // The handshakes before the first reply: TCP's, and TLS's on a secure connection.
  const int roundTrips = 1 + (firstReply ? 1 + (tls_ ? 1 : 0) : 0);
  const int ms = roundTripMs_ * roundTrips;
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LoopbackServer::Serve(int fd, int id) {
  // A client that hangs up makes a write raise SIGPIPE; OpenSSL writes without MSG_NOSIGNAL, so
  // the signal is held back on this thread and the write fails with EPIPE instead.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  Channel channel(fd, tls_);
  if (!channel.Open(tls_ != nullptr)) return;
  std::string received;
  for (int replies = 0; !stopping_; ++replies) {
    RecordedRequest request;
    // The socket is marked idle only while waiting for a request, which is what
    // CloseIdleConnections looks for.
    SetIdle(fd, true);
    const bool got = ReadRequest(channel, received, &request);
    SetIdle(fd, false);
    if (!got) return;
    request.connection = id;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    // The request is already recorded, so a test sees that it arrived although it goes unanswered.
    if (replies > 0 && idleMode_ == IdleConnections::kCloseOnNextRequest) return;
    const Reply reply = handler_(request);
    Delay(replies == 0);
    SendAll(channel, reply.raw);
    // Sends one "x" every trickleMs until the client stops reading, the server stops, or
    // trickleBytes bytes have gone.
    for (int sent = 0;
         reply.trickleMs > 0 && !stopping_ &&
         (reply.trickleBytes == 0 || sent < reply.trickleBytes) && channel.Send("x", 1) == 1;
         ++sent) {
      std::this_thread::sleep_for(std::chrono::milliseconds(reply.trickleMs));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.holdMs);
    // Sleeping in 10 ms steps lets the destructor end a long hold quickly.
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A held or trickled reply always ends the connection, since its bytes no longer match the
    // framing.
    const bool keep = reply.keepAlive && reply.holdMs == 0 && reply.trickleMs == 0;
    if (!keep || idleMode_ == IdleConnections::kClose) return;
  }
}

}  // namespace gallery
