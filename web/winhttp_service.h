#pragma once

// The HTTP service the page fetcher is written against: one operation per step of a WinHTTP-style
// exchange (session, connection, request, options, send, receive, read, headers, close). The real
// service runs on libcurl (web/curl_winhttp_service.h); tests hand the fetcher scripted ones.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/text.h"

namespace gallery {

// An open session, connection or request; 0 is no handle.
using HttpHandle = std::uintptr_t;

inline constexpr int kAccessTypeNoProxy = 1;
inline constexpr int kAccessTypeNamedProxy = 3;
inline constexpr int kAuthTargetServer = 0;
inline constexpr int kAuthTargetProxy = 1;
inline constexpr int kAuthSchemeBasic = 1;
inline constexpr int kOptionDisableFeature = 63;
inline constexpr int kOptionEnableFeature = 79;
inline constexpr std::uint32_t kFeatureCookies = 1;
inline constexpr std::uint32_t kFeatureRedirects = 2;
inline constexpr std::uint32_t kAddHeadersAddOrReplace = 0xA0000000;
inline constexpr int kSchemeHttp = 1;
inline constexpr int kSchemeHttps = 2;

// No list or album page comes near this size (the largest real ones are a few hundred KB): the
// page fetcher takes a longer body for a failed fetch and reads no further than one byte beyond
// it, so a hostile page cannot hold the program's memory.
inline constexpr std::size_t kMaxPageBytes = 8u << 20;

// The pieces of a URL as the service's parser reports them. extraInfo is the query (and
// fragment) beginning with "?" or "#"; empty when there is none.
struct CrackedUrl {
  int scheme = 0;
  std::u16string host;
  int port = 0;
  std::u16string path;
  std::u16string extraInfo;
};

class WinHttpService {
 public:
  virtual ~WinHttpService() = default;

  virtual bool CheckPlatform() = 0;
  virtual bool CrackUrl(std::u16string_view url, CrackedUrl* parts) = 0;
  virtual HttpHandle Open(int accessType, std::u16string_view proxyName) = 0;
  virtual HttpHandle Connect(HttpHandle session, std::u16string_view host, int port) = 0;
  virtual HttpHandle OpenRequest(HttpHandle connection, std::u16string_view verb,
                                 std::u16string_view objectName, bool secure) = 0;
  // Each value in milliseconds.
  virtual bool SetTimeouts(HttpHandle request, int resolve, int connect, int send, int receive) = 0;
  virtual bool SetCredentials(HttpHandle request, int target, int scheme, std::u16string_view user,
                              std::u16string_view password) = 0;
  virtual bool SetOption(HttpHandle request, int option, std::uint32_t value) = 0;
  // headers: lines each ending in "\r\n".
  virtual bool AddRequestHeaders(HttpHandle request, std::u16string_view headers,
                                 std::uint32_t modifiers) = 0;
  virtual bool SendRequest(HttpHandle request, const Bytes& body) = 0;
  virtual bool ReceiveResponse(HttpHandle request) = 0;
  virtual bool QueryDataAvailable(HttpHandle request, std::uint32_t* available) = 0;
  virtual bool ReadData(HttpHandle request, char* buffer, std::uint32_t size,
                        std::uint32_t* read) = 0;
  // The raw response header block, lines ending in "\r\n" and an empty line last, as UTF-16
  // with a terminator. Called with *lengthBytes too small (buffer may then be null) it sets
  // *lengthBytes to the size needed, in bytes, and returns false.
  virtual bool QueryRawHeaders(HttpHandle request, char16_t* buffer,
                               std::uint32_t* lengthBytes) = 0;
  // The raw header blocks of the responses this request followed as redirects before the final
  // one, oldest first; empty when none was followed. WinHTTP keeps them to itself; a service that
  // hands them over lets the fetcher merge the cookies they set.
  virtual Text RedirectHeaders(HttpHandle request) {
    (void)request;
    return Text();
  }
  virtual void CloseHandle(HttpHandle handle) = 0;
};

}  // namespace gallery
