#pragma once

#include <memory>
#include <string>
#include <vector>

#include "web/curl_transfer.h"
#include "web/handle_table.h"
#include "web/winhttp_service.h"

namespace gallery {

// The page fetcher's service on libcurl. Handles live in this object; one object serves one
// fetch, though its request may go over a connection an earlier fetch left open, as pictures do
// (web/curl_share.h): an album's page and pictures then share one connection. Requests speak
// HTTP/1.1 over http or https only, and an https request never follows a redirect to http (the
// fetch then fails with 712). A transfer that breaks off in the body reports one more byte
// available, so that the read after it reports the failure. A body is cut one byte beyond
// kMaxPageBytes, so the fetcher sees a page that went over its cap without receiving all of it.
//
// Cookies. Disabled (the default of WinHTTP-style handling): no cookie is stored, and a Cookie
// line among the request headers is an ordinary header line, which libcurl sends only while the
// redirects stay on the first scheme, host and port. Enabled: the request keeps a cookie store of
// its own. A Cookie line among the request headers goes into it as cookies of the address's
// host, so cookie rules decide where it goes: to that host on every hop, over http or https and
// on any port (as a browser sends cookies that host set), and never to another host. What a
// redirect response sets is sent on the following hops, replacing a caller's cookie of the same
// name, and RedirectHeaders hands those responses back so that the fetcher merges their cookies
// into the caller's text. Cookies go out in the order libcurl sorts them, in one Cookie line.
class CurlWinHttpService final : public WinHttpService {
 public:
  bool CheckPlatform() override { return true; }
  bool CrackUrl(std::u16string_view url, CrackedUrl* parts) override;
  HttpHandle Open(int accessType, std::u16string_view proxyName) override;
  HttpHandle Connect(HttpHandle session, std::u16string_view host, int port) override;
  HttpHandle OpenRequest(HttpHandle connection, std::u16string_view verb,
                         std::u16string_view objectName, bool secure) override;
  bool SetTimeouts(HttpHandle request, int resolve, int connect, int send, int receive) override;
  bool SetCredentials(HttpHandle request, int target, int scheme, std::u16string_view user,
                      std::u16string_view password) override;
  bool SetOption(HttpHandle request, int option, std::uint32_t value) override;
  bool AddRequestHeaders(HttpHandle request, std::u16string_view headers,
                         std::uint32_t modifiers) override;
  bool SendRequest(HttpHandle request, const Bytes& body) override;
  bool ReceiveResponse(HttpHandle request) override;
  bool QueryDataAvailable(HttpHandle request, std::uint32_t* available) override;
  bool ReadData(HttpHandle request, char* buffer, std::uint32_t size, std::uint32_t* read) override;
  bool QueryRawHeaders(HttpHandle request, char16_t* buffer, std::uint32_t* lengthBytes) override;
  Text RedirectHeaders(HttpHandle request) override;
  void CloseHandle(HttpHandle handle) override;

  // Tests trust their own certificate authority with this PEM file; the program never sets it
  // and verifies against the system's store.
  void SetCaFileForTesting(std::string path) { caFile_ = std::move(path); }

 private:
  struct Session {
    std::string proxyList;  // empty: direct
  };
  struct Connection {
    HttpHandle session;
    std::string host;
    int port;
  };
  struct Request {
    HttpHandle connection = 0;
    std::string verb;
    std::string objectName;
    bool secure = false;
    int connectMs = 60000;
    int receiveMs = 30000;
    std::string user, password, proxyUser, proxyPassword;
    bool followRedirects = true;
    bool cookiesOn = false;
    // Name (lower case) and whole line, in the order the lines were first added.
    std::vector<std::pair<std::string, std::string>> headers;
    std::unique_ptr<CurlTransfer> transfer;
    bool failureReported = false;
  };
  template <typename T>
  T* Find(HttpHandle handle) {
    return handles_.Find<T>(handle);
  }

  HandleTable<Session, Connection, Request> handles_;
  std::string caFile_;
};

}  // namespace gallery
