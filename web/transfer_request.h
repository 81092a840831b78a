#pragma once

// What one HTTP exchange asks of libcurl (web/transfer.h runs it).

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace gallery {

// Bodies beyond this size count as a failed transfer, so a hostile server cannot exhaust memory;
// so do header blocks beyond kMaxHeaderBytes.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;
inline constexpr std::size_t kMaxHeaderBytes = 1u << 20;
// A chain of redirects longer than this fails.
inline constexpr long kMaxRedirects = 10;

// What one HTTP exchange asks of libcurl.
struct TransferRequest {
  std::string url;                       // "http://host:port/path" or https (see ComposeUrl)
  std::string verb = "GET";              // GET, POST, HEAD or PUT
  std::vector<std::string> headerLines;  // "Name: value", sent in this order
  std::string body;                      // sent when hasBody
  bool hasBody = false;
  // A response body beyond this many bytes fails the transfer; the bytes up to it are delivered.
  std::size_t maxBodyBytes = kMaxBodyBytes;
  std::string userAgent;  // sent when not empty and no line names one
  // A body that arrives compressed (Content-Encoding gzip, deflate, br, zstd) is delivered
  // decoded, asked for or not; the request's header lines stay the caller's (libcurl announces
  // no Accept-Encoding of its own). One in an encoding libcurl cannot undo fails the transfer.
  bool decodeBody = false;
  // A body growing past spoolAbove bytes (0: never) goes on into a file in spoolFolder ("/" at
  // its end) instead of memory, and arrives as TransferResult::spooled: a file under a random
  // name, or under none when spoolUnnamed (it goes with its last mapping). Where no file can be
  // made there, the body stays in memory.
  std::size_t spoolAbove = 0;
  std::string spoolFolder;
  bool spoolUnnamed = false;
  bool followRedirects = true;
  // When not empty, a redirect is followed only to an address that begins with one of these
  // (scheme, host, port and the path's start, as RedirectAllowed compares them); any other ends
  // the transfer before a connection to it is made. A server cannot send requests elsewhere.
  std::vector<std::string> redirectPrefixes;
  std::string proxy;           // empty: the process's proxy (web/process_proxy.h)
  std::string user, password;  // basic authentication when user is not empty
  std::string proxyUser, proxyPassword;
  bool sharedCookieStore = false;  // use the process's in-memory cookie store
  // A cookie store of this request alone: what one hop sets is sent on the following hops.
  // hostCookies ("a=1; b=2") start in it as cookies of the address's host.
  bool requestCookies = false;
  std::string hostCookies;
  std::string caFile;  // trusted certificates for https (a PEM file); empty: the system's store
  std::chrono::milliseconds connectTimeout{60000};
  // Once connected, the transfer fails when no byte has moved for this long, counted from the
  // last byte. One that keeps moving is never cut, however long it takes.
  std::chrono::milliseconds stallTimeout{30000};
};

}  // namespace gallery
