#pragma once

// The HTTP service the raw fetcher is written against: one operation per step of a WinINet-style
// exchange. The real service runs on libcurl (web/curl_wininet_service.h); tests hand the fetcher
// scripted ones.

#include <cstdint>
#include <string_view>

#include "text/text.h"
#include "web/winhttp_service.h"

namespace gallery {

inline constexpr int kOpenTypeDirect = 1;
inline constexpr int kOpenTypeProxy = 3;
inline constexpr int kServiceHttp = 3;
inline constexpr std::uint32_t kFlagReload = 0x80000000;
inline constexpr std::uint32_t kFlagNeedFile = 0x00000010;
inline constexpr std::uint32_t kFlagNoCookies = 0x00080000;
inline constexpr std::uint32_t kFlagNoAutoRedirect = 0x00200000;
inline constexpr std::uint32_t kFlagSecure = 0x00800000;
inline constexpr std::uint32_t kFlagIgnoreRedirectToHttps = 0x00004000;

class WinInetService {
 public:
  virtual ~WinInetService() = default;

  // proxyName and bypass are absent (null) for a direct connection.
  virtual HttpHandle InternetOpen(const Text& agent, int accessType, const Text* proxyName,
                                  const Text* bypass) = 0;
  virtual HttpHandle InternetConnect(HttpHandle session, const Text& host, int port,
                                     int service) = 0;
  virtual HttpHandle HttpOpenRequest(HttpHandle connection, const Text& verb,
                                     const Text& objectName, const Text& version,
                                     std::uint32_t flags) = 0;
  // headers: lines separated by "\r\n", no final "\r\n". The result is not examined by callers.
  virtual bool HttpSendRequest(HttpHandle request, const Text& headers, const Bytes& body) = 0;
  // Reads up to size bytes; *read is 0 at the end of the body and after a failure.
  virtual bool InternetReadFile(HttpHandle request, char* buffer, std::uint32_t size,
                                std::uint32_t* read) = 0;
  // Copies the raw response header block ("\r\n" line ends, an empty line last) and a zero byte
  // into buffer when both fit in *length bytes; false, leaving buffer alone, otherwise.
  virtual bool HttpQueryRawHeaders(HttpHandle request, char* buffer, std::uint32_t* length) = 0;
  virtual void InternetCloseHandle(HttpHandle handle) = 0;
};

}  // namespace gallery
