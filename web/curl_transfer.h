#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "web/curl_share.h"

namespace gallery {

// Bodies beyond this size count as a failed transfer, so a hostile server cannot exhaust memory;
// so do header blocks beyond kMaxHeaderBytes.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;
inline constexpr std::size_t kMaxHeaderBytes = 1u << 20;
// A chain of redirects longer than this fails.
inline constexpr long kMaxRedirects = 10;

class CurlLoopThread;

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
  bool followRedirects = true;
  std::string proxy;           // empty: the process's proxy (web/process_proxy.h)
  std::string user, password;  // basic authentication when user is not empty
  std::string proxyUser, proxyPassword;
  bool sharedCookieStore = false;  // use the process's in-memory cookie store
  // A cookie store of this request alone: what one hop sets is sent on the following hops.
  // hostCookies ("a=1; b=2") start in it as cookies of the address's host.
  bool requestCookies = false;
  std::string hostCookies;
  std::string caFile;  // trusted certificates for https; empty: the system's store
  std::chrono::milliseconds connectTimeout{60000};
  // Once connected, the transfer fails when no byte has moved for this long, counted from the
  // last byte (checked every kStallCheckMilliseconds, web/curl_loop.h). One that keeps moving is
  // never cut, however long it takes.
  std::chrono::milliseconds stallTimeout{30000};
};

// One HTTP exchange on libcurl: an easy handle of its own, run by the process's transfer loop
// (web/curl_loop.h) beside every other transfer, while the calling thread waits for the request
// to go out, for the response headers and for body bytes separately. Only http and https are
// spoken; a redirect from https to http is refused. The proxy is the request's own, else the
// process's (web/process_proxy.h); TLS certificates are verified; nothing is decoded; the path
// goes out as given; https speaks HTTP/2 where the server offers it (ALPN), waiting to share a
// connection that multiplexes, and http speaks HTTP/1.1. After a 303 the request becomes a GET
// without body; 307 and 308 keep method and body. libcurl itself decides which response is
// final: the one whose body it delivers, or the last one when the transfer ends without
// following it.
class CurlTransfer {
 public:
  explicit CurlTransfer(TransferRequest request);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Hands the request to libcurl; false, and the transfer counts as failed, when libcurl refuses
  // any part of the set-up (for example a malformed URL).
  bool Start();
  // Waits until the request went out; false when the transfer failed before (no connection).
  bool WaitUntilSent();
  // Waits for the final response's header block; false when none arrived.
  bool WaitForResponse();
  // Waits until body bytes are pending or the transfer has ended; returns the pending count.
  std::size_t WaitForBody();
  // Moves up to size pending body bytes into buffer; returns how many.
  std::size_t TakeBody(char* buffer, std::size_t size);

  // True once the transfer ended with an error (stall, broken connection, body too large, or
  // cancelled through a TransferCancelScope).
  [[nodiscard]] bool failed() const;
  // The final response's header block: lines ending in "\r\n", an empty line last; empty until
  // the final response is known.
  [[nodiscard]] std::string headerBlock() const;
  // The header blocks of the responses followed as redirects, oldest first.
  [[nodiscard]] std::string redirectBlocks() const;

 private:
  friend class CurlLoopThread;
  template <typename Done>
  bool Drive(Done done);
  bool Configure();
  bool ConfigureMethod();
  bool ConfigureHeaders();
  bool ConfigureCookies();
  // The loop's look at a running transfer: how it must end now (cancelled, stalled), if at all.
  std::optional<CURLcode> Check(std::chrono::steady_clock::time_point now);
  void Finish(CURLcode result);
  void MarkFinal() { finalBlock_ = block_; }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self);
  static int OnSeek(void* self, curl_off_t offset, int origin);
  bool HeaderLine(std::string line);
  bool BodyBytes(const char* data, std::size_t n);

  TransferRequest request_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  const std::atomic<bool>* cancel_ = nullptr;       // the starting thread's TransferCancelScope
  bool added_ = false;                              // on the loop's multi handle; loop thread only
  std::chrono::steady_clock::time_point lastByte_;  // loop thread only, once connected

  // What the loop thread learns and the owner waits for.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool connected_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;

  std::string block_;           // the header block being received
  bool blockDone_ = false;      // block_ is complete and not an interim (1xx) response
  long completeBlocks_ = 0;     // complete blocks that were not interim
  std::string finalBlock_;      // block_ once libcurl shows it is the final response
  std::string followedBlocks_;  // complete blocks a new response followed
  long statusCode_ = 0;
  std::size_t headerBytes_ = 0;
  std::string pending_;
  std::size_t pendingStart_ = 0;
  std::size_t bodyBytes_ = 0;
  std::size_t uploaded_ = 0;  // read position in request_.body for a PUT
};

}  // namespace gallery
