/*
 * Emulates a WinInet-style handle API on CurlTransfer. InternetOpen, InternetConnect and
 * HttpOpenRequest add a Session, Connection and Request to handles_, each pointing at its parent.
 * HttpSendRequest resolves that chain, builds one TransferRequest from it plus the send-time
 * headers and body, and blocks until a response arrives. InternetReadFile and HttpQueryRawHeaders
 * then read from that transfer, and 0 stands for a failed handle.
 */
#include "web/curl_wininet_service.h"

#include <algorithm>
#include <cstring>

#include "web/request_parts.h"

namespace gallery {

HttpHandle CurlWinInetService::InternetOpen(const Text& agent, int accessType,
                                            const Text* proxyName, const Text*) {
  // A direct session ignores any proxy name; a proxy session needs one, and the bypass argument is
  // never used.
  if (accessType == kOpenTypeDirect) return handles_.Add(Session{agent.str(), std::string()});
  if (accessType == kOpenTypeProxy && proxyName)
    return handles_.Add(Session{agent.str(), proxyName->str()});
  return 0;
}

HttpHandle CurlWinInetService::InternetConnect(HttpHandle session, const Text& host, int port,
                                               int service) {
  if (!Find<Session>(session) || service != kServiceHttp || !IsValidHostName(host.view()) ||
      port < 0 || port > 65535) {
    return 0;
  }
  return handles_.Add(Connection{session, host.str(), port});
}

HttpHandle CurlWinInetService::HttpOpenRequest(HttpHandle connection, const Text& verb,
                                               const Text& objectName, const Text&,
                                               std::uint32_t flags) {
  if (!Find<Connection>(connection)) return 0;
  const std::string path = objectName.empty() ? "/" : objectName.str();
  return handles_.Add(Request{connection, verb.str(), path, flags, nullptr});
}

bool CurlWinInetService::HttpSendRequest(HttpHandle handle, const Text& headers,
                                         const Bytes& body) {
  Request* request = Find<Request>(handle);
  if (!request || request->transfer) return false;
  const Connection* connection = Find<Connection>(request->connection);
  const Session* session = connection ? Find<Session>(connection->session) : nullptr;
  if (!session) return false;
  const bool secure = (request->flags & kFlagSecure) != 0;
  // Port 0 with kFlagSecure gives 443, without it 80; any other port stays as given.
  const int port = connection->port != 0 ? connection->port : secure ? 443 : 80;
  // An object name must be a path; anything else would turn the host into part of the path.
  const std::string path =
      request->objectName.front() == '/' ? request->objectName : "/" + request->objectName;
  TransferRequest t;
  t.headerLines = SplitHeaderBlock(headers.view());
  // A line that is no header fails the send, and nothing goes out.
  if (!ComposeUrl(secure, connection->host, port, path, &t.url) ||
      !std::all_of(t.headerLines.begin(), t.headerLines.end(),
                   [](const std::string& line) { return IsHeaderLine(line); })) {
    return false;
  }
  t.verb = request->verb;
  t.body = body.str();
  t.hasBody = !body.empty();
  t.userAgent = session->agent;
  t.followRedirects = (request->flags & kFlagNoAutoRedirect) == 0;
  t.sharedCookieStore = (request->flags & kFlagNoCookies) == 0;
  t.proxy = ProxyFor(session->proxyList, secure);
  t.connectTimeout = connectTimeout_;
  t.stallTimeout = stallTimeout_;
  t.caFile = caFile_;
  request->transfer = std::make_unique<CurlTransfer>(std::move(t));
  // Unlike the WinHTTP service, sending waits for the response, not only for the request to go
  // out.
  return request->transfer->Start() && request->transfer->WaitForResponse();
}

bool CurlWinInetService::InternetReadFile(HttpHandle handle, char* buffer, std::uint32_t size,
                                          std::uint32_t* read) {
  *read = 0;
  Request* request = Find<Request>(handle);
  if (!request || !request->transfer) return false;
  request->transfer->WaitForBody();
  *read = static_cast<std::uint32_t>(request->transfer->TakeBody(buffer, size));
  // A zero-byte read is success at a clean end and failure only when the transfer failed; *read
  // was zeroed first so it is defined on every failure return.
  return *read > 0 || !request->transfer->failed();
}

bool CurlWinInetService::HttpQueryRawHeaders(HttpHandle handle, char* buffer,
                                             std::uint32_t* length) {
  Request* request = Find<Request>(handle);
  if (!request || !request->transfer || request->transfer->headerBlock().empty()) return false;
  const std::string& block = request->transfer->headerBlock();
  // The room asked for counts the NUL and the length reported on success does not: a 100-byte
  // block needs 101 and reports 100.
  if (block.size() + 1 > *length) {
    *length = static_cast<std::uint32_t>(block.size() + 1);
    return false;
  }
  std::memcpy(buffer, block.c_str(), block.size() + 1);
  *length = static_cast<std::uint32_t>(block.size());
  return true;
}

void CurlWinInetService::InternetCloseHandle(HttpHandle handle) { handles_.Remove(handle); }

}  // namespace gallery
