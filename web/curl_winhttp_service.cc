#include "web/curl_winhttp_service.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/gbk_codec.h"
#include "web/request_parts.h"

namespace gallery {
namespace {

std::string ToUtf8(std::u16string_view text) {
  return platform::GbkToUtf8(platform::Utf16ToGbk(text));
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
           return fold(x) == fold(y);
         });
}

// Parses "port" text: 1 … 65535, digits only.
bool ParsePort(std::u16string_view text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  *port = value;
  return value >= 1 && value <= 65535;
}

}  // namespace

bool CurlWinHttpService::CrackUrl(std::u16string_view url, CrackedUrl* parts) {
  const std::size_t colon = url.find(u"://");
  if (colon == std::u16string_view::npos) return false;
  const std::u16string_view scheme = url.substr(0, colon);
  CrackedUrl out;
  if (EqualsIgnoringCase(scheme, u"http")) {
    out.scheme = kSchemeHttp;
    out.port = 80;
  } else if (EqualsIgnoringCase(scheme, u"https")) {
    out.scheme = kSchemeHttps;
    out.port = 443;
  } else {
    return false;
  }
  const std::u16string_view rest = url.substr(colon + 3);
  const std::size_t authorityEnd = std::min(rest.find_first_of(u"/?#"), rest.size());
  std::u16string_view authority = rest.substr(0, authorityEnd);
  if (const std::size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) {
    authority.remove_prefix(at + 1);  // user name and password are not used
  }
  const std::size_t bracket = authority.rfind(u']');
  const std::size_t portColon = authority.rfind(u':');
  if (portColon != std::u16string_view::npos &&
      (bracket == std::u16string_view::npos || portColon > bracket)) {
    if (!ParsePort(authority.substr(portColon + 1), &out.port)) return false;
    authority = authority.substr(0, portColon);
  }
  if (authority.empty()) return false;
  out.host = authority;
  const std::u16string_view tail = rest.substr(authorityEnd);
  const std::size_t extra = std::min(tail.find_first_of(u"?#"), tail.size());
  out.path = tail.substr(0, extra);
  out.extraInfo = tail.substr(extra);
  *parts = std::move(out);
  return true;
}

HttpHandle CurlWinHttpService::Open(int accessType, std::u16string_view proxyName) {
  if (accessType != kAccessTypeNoProxy && accessType != kAccessTypeNamedProxy) return 0;
  return handles_.Add(
      Session{accessType == kAccessTypeNamedProxy ? ToUtf8(proxyName) : std::string()});
}

HttpHandle CurlWinHttpService::Connect(HttpHandle session, std::u16string_view host, int port) {
  const std::string name = ToUtf8(host);
  if (!Find<Session>(session) || !IsValidHostName(name) || port < 1 || port > 65535) return 0;
  return handles_.Add(Connection{session, name, port});
}

HttpHandle CurlWinHttpService::OpenRequest(HttpHandle connection, std::u16string_view verb,
                                           std::u16string_view objectName, bool secure) {
  if (!Find<Connection>(connection)) return 0;
  Request request;
  request.connection = connection;
  request.verb = ToUtf8(verb);
  request.objectName = objectName.empty() ? "/" : ToUtf8(objectName);
  request.secure = secure;
  return handles_.Add(std::move(request));
}

bool CurlWinHttpService::SetTimeouts(HttpHandle handle, int, int connect, int, int receive) {
  Request* request = Find<Request>(handle);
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
  if (option == kOptionDisableFeature && value == kFeatureRedirects) {
    request->followRedirects = false;
    return true;
  }
  // Cookie handling is per request here either way: disabling it and enabling it both succeed.
  return (option == kOptionDisableFeature || option == kOptionEnableFeature) &&
         value == kFeatureCookies;
}

bool CurlWinHttpService::AddRequestHeaders(HttpHandle handle, std::u16string_view headers,
                                           std::uint32_t) {
  Request* request = Find<Request>(handle);
  if (!request) return false;
  for (std::string& line : SplitHeaderBlock(platform::Utf16ToGbk(headers))) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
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
  if (!request || request->transfer) return false;
  const Connection* connection = Find<Connection>(request->connection);
  const Session* session = connection ? Find<Session>(connection->session) : nullptr;
  if (!session) return false;
  TransferRequest t;
  t.url = BuildUrl(request->secure, connection->host, connection->port, request->objectName);
  t.verb = request->verb;
  for (const auto& header : request->headers) t.headerLines.push_back(header.second);
  t.body = body.str();
  t.hasBody = !body.empty();
  t.followRedirects = request->followRedirects;
  t.proxy = ProxyFor(session->proxyList, request->secure);
  t.user = request->user;
  t.password = request->password;
  t.proxyUser = request->proxyUser;
  t.proxyPassword = request->proxyPassword;
  t.connectTimeout = std::chrono::milliseconds(request->connectMs);
  t.stallTimeout = std::chrono::milliseconds(request->receiveMs);
  request->transfer = std::make_unique<CurlTransfer>(std::move(t));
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
  if (n == 0 && request->transfer->failed() && !request->failureReported) n = 1;
  *available = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
  return true;
}

bool CurlWinHttpService::ReadData(HttpHandle handle, char* buffer, std::uint32_t size,
                                  std::uint32_t* read) {
  Request* request = Find<Request>(handle);
  if (!request || !request->transfer) return false;
  *read = static_cast<std::uint32_t>(request->transfer->TakeBody(buffer, size));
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
  const auto needed = static_cast<std::uint32_t>(block.size() * 2);
  if (buffer == nullptr || *lengthBytes < needed) {
    *lengthBytes = needed;
    return false;
  }
  std::copy(block.begin(), block.end(), buffer);
  *lengthBytes = needed - 2;
  return true;
}

void CurlWinHttpService::CloseHandle(HttpHandle handle) { handles_.Remove(handle); }

}  // namespace gallery
