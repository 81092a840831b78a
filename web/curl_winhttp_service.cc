/*
 * Emulates a WinHTTP-style handle API on CurlTransfer. Open, Connect and OpenRequest add a
 * Session, Connection and Request to handles_, each recording its parent's handle, and the setters
 * only fill fields of the Request. SendRequest walks back from request to connection to session,
 * builds one TransferRequest from what was collected and starts it. ReceiveResponse,
 * QueryDataAvailable, ReadData and the header queries then read from that transfer. Wide arguments
 * reach libcurl as UTF-8 by way of GBK.
 */
#include "web/curl_winhttp_service.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/gbk_codec.h"
#include "web/request_parts.h"

namespace gallery {
namespace {

// The text passes through GBK on its way to UTF-8, the same route the wide lambda in CrackUrl
// takes back.
std::string ToUtf8(std::u16string_view text) {
  return platform::GbkToUtf8(platform::Utf16ToGbk(text));
}

// The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values,
// which would be undefined.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Returns false, leaving parts untouched, when SplitUrl rejects the text; the scheme comes only
// from whether SplitUrl found the URL secure.
bool CurlWinHttpService::CrackUrl(std::u16string_view url, CrackedUrl* parts) {
  UrlPieces pieces;
  if (!SplitUrl(ToUtf8(url), &pieces)) return false;
  const auto wide = [](const std::string& utf8) {
    return platform::GbkToUtf16(platform::Utf8ToGbk(utf8));
  };
  parts->scheme = pieces.secure ? kSchemeHttps : kSchemeHttp;
  parts->host = wide(pieces.host);
  parts->port = pieces.port;
  parts->path = wide(pieces.path);
  parts->extraInfo = wide(pieces.extra);
  return true;
}

HttpHandle CurlWinHttpService::Open(int accessType, std::u16string_view proxyName) {
  // Any other access type returns 0, the value every method here returns for a failed handle; the
  // proxy name is resolved per scheme only at send time.
  if (accessType != kAccessTypeNoProxy && accessType != kAccessTypeNamedProxy) return 0;
  return handles_.Add(
      Session{accessType == kAccessTypeNamedProxy ? ToUtf8(proxyName) : std::string()});
}

HttpHandle CurlWinHttpService::Connect(HttpHandle session, std::u16string_view host, int port) {
  const std::string name = ToUtf8(host);
  // Host and port are checked here rather than at send, so port 0 or 65536, or a handle that is no
  // Session, yields 0.
  if (!Find<Session>(session) || !IsValidHostName(name) || port < 1 || port > 65535) return 0;
  return handles_.Add(Connection{session, name, port});
}

HttpHandle CurlWinHttpService::OpenRequest(HttpHandle connection, std::u16string_view verb,
                                           std::u16string_view objectName, bool secure) {
  if (!Find<Connection>(connection)) return 0;
  Request request;
  request.connection = connection;
  request.verb = ToUtf8(verb);
  // An empty object name becomes "/", so ComposeUrl always gets a path; the verb is not checked.
  request.objectName = objectName.empty() ? "/" : ToUtf8(objectName);
  request.secure = secure;
  return handles_.Add(std::move(request));
}

bool CurlWinHttpService::SetTimeouts(HttpHandle handle, int, int connect, int, int receive) {
  Request* request = Find<Request>(handle);
  // Resolve and send limits are ignored; a non-positive connect or receive limit is refused and
  // leaves the earlier values in place.
  if (!request || connect <= 0 || receive <= 0) return false;
  request->connectMs = connect;
  request->receiveMs = receive;
  return true;
}

bool CurlWinHttpService::SetCredentials(HttpHandle handle, int target, int scheme,
                                        std::u16string_view user, std::u16string_view password) {
  Request* request = Find<Request>(handle);
  if (!request || scheme != kAuthSchemeBasic) return false;
  if (target == kAuthTargetServer) {
    request->user = ToUtf8(user);
    request->password = ToUtf8(password);
  } else if (target == kAuthTargetProxy) {
    request->proxyUser = ToUtf8(user);
    request->proxyPassword = ToUtf8(password);
  } else {
    return false;
  }
  return true;
}

bool CurlWinHttpService::SetOption(HttpHandle handle, int option, std::uint32_t value) {
  Request* request = Find<Request>(handle);
  if (!request) return false;
  // Redirects can only be turned off here; cookies can be switched either way, and any other
  // option or value returns false with nothing changed.
  if (option == kOptionDisableFeature && value == kFeatureRedirects) {
    request->followRedirects = false;
    return true;
  }
  if ((option == kOptionDisableFeature || option == kOptionEnableFeature) &&
      value == kFeatureCookies) {
    request->cookiesOn = option == kOptionEnableFeature;
    return true;
  }
  return false;
}

bool CurlWinHttpService::AddRequestHeaders(HttpHandle handle, std::u16string_view headers,
                                           std::uint32_t) {
  Request* request = Find<Request>(handle);
  if (!request) return false;
  // Header text reaches libcurl as GBK bytes, not UTF-8 like the other strings.
  std::vector<std::string> lines = SplitHeaderBlock(platform::Utf16ToGbk(headers));
  // Like WinHTTP, a block with a line that is no header adds nothing at all.
  if (!std::all_of(lines.begin(), lines.end(),
                   [](const std::string& l) { return IsHeaderLine(l); }))
    return false;
  for (std::string& line : lines) {
    const std::size_t colon = line.find(':');
    // Were there no colon, find would return npos and substr would take the whole line as the
    // name; the stored line keeps the caller's casing.
    const std::string name = Lower(line.substr(0, colon));
    // A header of a name already on the request replaces it in place.
    const auto same = std::find_if(request->headers.begin(), request->headers.end(),
                                   [&](const auto& h) { return h.first == name; });
    if (same != request->headers.end()) {
      same->second = std::move(line);
    } else {
      request->headers.emplace_back(name, std::move(line));
    }
  }
  return true;
}

bool CurlWinHttpService::SendRequest(HttpHandle handle, const Bytes& body) {
  Request* request = Find<Request>(handle);
  // A request that already has a transfer is refused, so each request handle sends at most once,
  // even after a failed send.
  if (!request || request->transfer) return false;
  const Connection* connection = Find<Connection>(request->connection);
  const Session* session = connection ? Find<Session>(connection->session) : nullptr;
  if (!session) return false;
  TransferRequest t;
  if (!ComposeUrl(request->secure, connection->host, connection->port, request->objectName,
                  &t.url)) {
    return false;
  }
  t.verb = request->verb;
  t.requestCookies = request->cookiesOn;
  for (const auto& header : request->headers) {
    if (request->cookiesOn && header.first == "cookie") {
      // The caller's cookies join the request's own store as cookies of the address's host.
      t.hostCookies += (t.hostCookies.empty() ? "" : "; ") + header.second.substr(7);
    } else {
      t.headerLines.push_back(header.second);
    }
  }
  t.body = body.str();
  t.hasBody = !body.empty();
  // One byte beyond a page's limit, so that the fetcher sees the page went over it.
  t.maxBodyBytes = kMaxPageBytes + 1;
  t.followRedirects = request->followRedirects;
  t.proxy = ProxyFor(session->proxyList, request->secure);
  t.user = request->user;
  t.password = request->password;
  t.proxyUser = request->proxyUser;
  t.proxyPassword = request->proxyPassword;
  t.connectTimeout = std::chrono::milliseconds(request->connectMs);
  t.stallTimeout = std::chrono::milliseconds(request->receiveMs);
  t.caFile = caFile_;
  request->transfer = std::make_unique<CurlTransfer>(std::move(t));
  // Success means the request has gone out, not that a response came; ReceiveResponse waits for
  // that.
  return request->transfer->Start() && request->transfer->WaitUntilSent();
}

bool CurlWinHttpService::ReceiveResponse(HttpHandle handle) {
  Request* request = Find<Request>(handle);
  return request && request->transfer && request->transfer->WaitForResponse();
}

bool CurlWinHttpService::QueryDataAvailable(HttpHandle handle, std::uint32_t* available) {
  Request* request = Find<Request>(handle);
  if (!request || !request->transfer) return false;
  std::size_t n = request->transfer->WaitForBody();
  // failureReported is set only by ReadData, so the extra byte keeps being claimed until a read
  // has returned false.
  if (n == 0 && request->transfer->failed() && !request->failureReported) n = 1;
  *available = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
  return true;
}

bool CurlWinHttpService::ReadData(HttpHandle handle, char* buffer, std::uint32_t size,
                                  std::uint32_t* read) {
  Request* request = Find<Request>(handle);
  if (!request || !request->transfer) return false;
  *read = static_cast<std::uint32_t>(request->transfer->TakeBody(buffer, size));
  // Zero bytes from a failed transfer is the failure; zero bytes otherwise is a clean end and
  // returns true.
  if (*read == 0 && request->transfer->failed()) {
    request->failureReported = true;
    return false;
  }
  return true;
}

bool CurlWinHttpService::QueryRawHeaders(HttpHandle handle, char16_t* buffer,
                                         std::uint32_t* lengthBytes) {
  Request* request = Find<Request>(handle);
  if (!request || !request->transfer || request->transfer->headerBlock().empty()) return false;
  std::u16string block = platform::DecodeGbk(request->transfer->headerBlock());
  block.push_back(u'\0');
  // Bytes, two per char16_t, NUL included: a 40-character block needs 82, and on success 80 is
  // reported.
  const auto needed = static_cast<std::uint32_t>(block.size() * 2);
  // A null or short buffer gets the needed size back and a false result, so callers ask once with
  // null and again with room.
  if (buffer == nullptr || *lengthBytes < needed) {
    *lengthBytes = needed;
    return false;
  }
  std::copy(block.begin(), block.end(), buffer);
  *lengthBytes = needed - 2;
  return true;
}

Text CurlWinHttpService::RedirectHeaders(HttpHandle handle) {
  Request* request = Find<Request>(handle);
  return request && request->transfer ? Text(request->transfer->redirectBlocks()) : Text();
}

void CurlWinHttpService::CloseHandle(HttpHandle handle) { handles_.Remove(handle); }

}  // namespace gallery
