#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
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
  std::string proxy;           // empty: a direct connection, whatever the environment
  std::string user, password;  // basic authentication when user is not empty
  std::string proxyUser, proxyPassword;
  bool sharedCookieStore = false;  // use the process's in-memory cookie store
  // A cookie store of this request alone: what one hop sets is sent on the following hops.
  // hostCookies ("a=1; b=2") start in it as cookies of the address's host.
  bool requestCookies = false;
  std::string hostCookies;
  std::string caFile;  // trusted certificates for https; empty: the system's store
  std::chrono::milliseconds connectTimeout{60000};
  // The transfer fails when less than one byte a second moves for this long (rounded up to whole
  // seconds; libcurl measures the speed over its last five seconds, so a transfer that stops
  // dead ends up to five seconds later). One that keeps moving is never cut, however long it
  // takes.
  std::chrono::milliseconds stallTimeout{30000};
};

// One HTTP exchange on libcurl, driven step by step from the calling thread (a pooled multi handle,
// web/curl_share.h, with one easy handle of its own), so callers can wait for the request to go
// out, for the response headers and for body bytes separately. Only http and https are spoken; a
// redirect from https to http is refused. The connection is direct unless a proxy is given (proxy
// variables of the environment are ignored); TLS certificates are verified; nothing is decoded;
// the path goes out as given. After a 303 the request becomes a GET without body; 307 and 308 keep
// method and body. libcurl itself decides which response is final: the one whose body it
// delivers, or the last one when the transfer ends without following it.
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

  // True once the transfer ended with an error (stall, broken connection, body too large).
  [[nodiscard]] bool failed() const { return finished_ && result_ != CURLE_OK; }
  // The final response's header block: lines ending in "\r\n", an empty line last; empty until
  // the final response is known.
  [[nodiscard]] const std::string& headerBlock() const { return finalBlock_; }
  // The header blocks of the responses followed as redirects, oldest first.
  [[nodiscard]] const std::string& redirectBlocks() const { return followedBlocks_; }

 private:
  template <typename Done>
  bool Drive(Done done);
  bool Configure();
  bool ConfigureMethod();
  bool ConfigureHeaders();
  bool ConfigureCookies();
  // True once the connection stands and the request is going out.
  [[nodiscard]] bool Connected() const;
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
  // Goes back to the pool after the destructor's body has taken the easy handle out of it.
  std::optional<PooledMulti> lentMulti_;
  CURLM* multi_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool added_ = false;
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
