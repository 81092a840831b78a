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

// What one HTTP exchange asks of libcurl.
struct TransferRequest {
  std::string url;                       // "http://host:port/path" or https
  std::string verb = "GET";              // GET, POST, HEAD or PUT
  std::vector<std::string> headerLines;  // "Name: value", sent in this order
  std::string body;                      // sent when hasBody
  bool hasBody = false;
  std::string userAgent;  // sent when not empty and no line names one
  bool followRedirects = true;
  std::string proxy;           // empty: a direct connection, whatever the environment
  std::string user, password;  // basic authentication when user is not empty
  std::string proxyUser, proxyPassword;
  bool sharedCookieStore = false;  // use the process's in-memory cookie store
  std::chrono::milliseconds connectTimeout{60000};
  std::chrono::milliseconds stallTimeout{30000};
  // A transfer lasting longer than this many stall limits fails even while data trickles in, so
  // an endless slow body cannot hold a thread forever.
  int totalStallLimits = 5;
};

// Bodies beyond this size count as a failed transfer, so a hostile server cannot exhaust memory;
// so do header blocks beyond kMaxHeaderBytes.
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;
inline constexpr std::size_t kMaxHeaderBytes = 1u << 20;
// A chain of redirects longer than this fails.
inline constexpr long kMaxRedirects = 10;

// One HTTP exchange on libcurl, driven step by step from the calling thread (a pooled multi handle,
// web/curl_share.h, with one easy handle of its own), so callers can wait for the request to go
// out, for the response headers and for body bytes separately. Only http and https are spoken, on
// every redirect too; the connection is direct unless a proxy is given (proxy variables of the
// environment are ignored); TLS certificates are verified against the system's store; nothing is
// decoded. The transfer fails when nothing moves for stallTimeout (connectTimeout longer before the
// connection stands) and when it lasts longer than totalStallLimits × stallTimeout in all.
class CurlTransfer {
 public:
  explicit CurlTransfer(TransferRequest request);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Hands the request to libcurl; false when it refuses the set-up (for example a malformed URL).
  bool Start();
  // Waits until the request went out; false when the transfer failed before (no connection).
  bool WaitUntilSent();
  // Waits for the final response's header block; false when none arrived.
  bool WaitForResponse();
  // Waits until body bytes are pending or the transfer has ended; returns the pending count.
  std::size_t WaitForBody();
  // Moves up to size pending body bytes into buffer; returns how many.
  std::size_t TakeBody(char* buffer, std::size_t size);

  // True once the transfer ended with an error (timeout, broken connection, body too large).
  [[nodiscard]] bool failed() const { return finished_ && result_ != CURLE_OK; }
  // The final response's header block: lines ending in "\r\n", an empty line last.
  [[nodiscard]] const std::string& headerBlock() const { return headerBlock_; }

 private:
  template <typename Done>
  bool Drive(Done done);
  bool Configure();
  // True once the connection stands and the request is going out.
  [[nodiscard]] bool Connected() const;
  void Finish(CURLcode result);
  [[nodiscard]] bool TimedOut() const;
  void Touch() { lastActivity_ = std::chrono::steady_clock::now(); }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow);
  bool HeaderLine(std::string line);

  TransferRequest request_;
  CURL* easy_ = nullptr;
  // Goes back to the pool after the destructor's body has taken the easy handle out of it.
  std::optional<PooledMulti> lentMulti_;
  CURLM* multi_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool added_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;

  std::string headerBlock_;
  long statusCode_ = 0;
  bool hasLocation_ = false;
  bool headersFinal_ = false;
  bool anyActivity_ = false;
  std::string pending_;
  std::size_t pendingStart_ = 0;
  std::size_t bodyBytes_ = 0;
  curl_off_t lastProgress_ = 0;
  std::chrono::steady_clock::time_point lastActivity_;
  std::chrono::steady_clock::time_point started_;
  std::size_t headerBytes_ = 0;
};

}  // namespace gallery
