#pragma once

#include <memory>
#include <string>

#include "web/curl_transfer.h"
#include "web/handle_table.h"
#include "web/wininet_service.h"

namespace gallery {

// The raw fetcher's service on libcurl. Handles live in this object; one object serves one fetch,
// though its request may go over a connection an earlier fetch left open (web/curl_share.h).
// The request goes over http (https with the secure flag) to exactly the host and port given to
// InternetConnect, port 0 meaning the scheme's default; an https request never follows a
// redirect to http. Without the no-cookies flag it uses the process's in-memory cookie store;
// with it, a Cookie line among the headers is an ordinary header line, which libcurl sends only
// while redirects stay on the first scheme, host and port. A header block with a line that is no
// header fails the send. Nothing waits forever: 60 s to connect, then 30 s without a byte ends
// the transfer; one that keeps moving is never cut.
class CurlWinInetService final : public WinInetService {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{60000};
  static constexpr std::chrono::milliseconds kStallTimeout{30000};

  HttpHandle InternetOpen(const Text& agent, int accessType, const Text* proxyName,
                          const Text* bypass) override;
  HttpHandle InternetConnect(HttpHandle session, const Text& host, int port, int service) override;
  HttpHandle HttpOpenRequest(HttpHandle connection, const Text& verb, const Text& objectName,
                             const Text& version, std::uint32_t flags) override;
  bool HttpSendRequest(HttpHandle request, const Text& headers, const Bytes& body) override;
  bool InternetReadFile(HttpHandle request, char* buffer, std::uint32_t size,
                        std::uint32_t* read) override;
  bool HttpQueryRawHeaders(HttpHandle request, char* buffer, std::uint32_t* length) override;
  void InternetCloseHandle(HttpHandle handle) override;

  // Tests trust their own certificate authority with this PEM file; the program never sets it
  // and verifies against the system's store.
  void SetCaFileForTesting(std::string path) { caFile_ = std::move(path); }

  // Tests shorten the limits; the fetcher never changes them.
  void SetTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds stall) {
    connectTimeout_ = connect;
    stallTimeout_ = stall;
  }

 private:
  struct Session {
    std::string agent;
    std::string proxyList;
  };
  struct Connection {
    HttpHandle session;
    std::string host;
    int port;
  };
  struct Request {
    HttpHandle connection;
    std::string verb;
    std::string objectName;
    std::uint32_t flags;
    std::unique_ptr<CurlTransfer> transfer;
  };
  template <typename T>
  T* Find(HttpHandle handle) {
    return handles_.Find<T>(handle);
  }

  HandleTable<Session, Connection, Request> handles_;
  std::chrono::milliseconds connectTimeout_ = kConnectTimeout;
  std::chrono::milliseconds stallTimeout_ = kStallTimeout;
  std::string caFile_;
};

}  // namespace gallery
