#pragma once

// How one HTTP exchange ended, as values: libcurl's result code, the final response's status
// and header fields, the body, and what the transfer learnt on the way. A transfer fills it once,
// when it ends (web/transfer.h); nothing reads a status or a field back out of header text.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/held_data.h"

namespace gallery {

// A Retry-After beyond this means nothing a program waits for (4294977 s is seven weeks).
inline constexpr std::chrono::seconds kMaxRetryAfter{24 * 3600};

struct HeaderField {
  std::string name;  // as the server wrote it
  std::string value;
};

// Why a transfer did not bring a whole answer, sorted by what a caller does about it.
enum class TransferFault {
  kNone,         // a whole response arrived (whatever its status)
  kBadAddress,   // nothing was sent: the address or the request cannot be made
  kRefused,      // no connection: refused, or no such host
  kNoAnswer,     // connected, but no response came (timed out, reset, closed)
  kCutShort,     // the response began and broke off
  kTooLarge,     // the body or the header block went beyond its limit
  kInsecure,     // TLS failed, or a redirect from https to http was refused
  kTooManyHops,  // the redirect chain went beyond its limit
  kCancelled,    // the owner cancelled it, or the loop stopped
  // A redirect led outside the request's redirectPrefixes; it was not followed.
  kForeignRedirect,
  // The body came in a Content-Encoding that could not be undone.
  kUndecodable,
};

struct TransferResult {
  CURLcode code = CURLE_OK;         // libcurl's result
  long status = 0;                  // the final response's status; 0 when none arrived
  std::string reason;               // its reason phrase ("Not Found"); empty over HTTP/2
  std::vector<HeaderField> fields;  // the final response's header fields, in order
  std::string headerBlock;     // the final response's header lines as received, "\r\n" after each
  std::string redirectBlocks;  // the header blocks of the responses followed, oldest first
  std::string body;            // as received; up to the limit when it went beyond it
  // A whole body that went into a file (TransferRequest::spoolAbove), mapped; body is then empty.
  // The file is the taker's, to keep or remove.
  std::shared_ptr<const platform::HeldData> spooled;
  bool sent = false;       // a connection was made and the request went out
  bool tooLarge = false;   // the body or the header block went beyond its limit
  bool cancelled = false;  // cancelled by its owner, or the loop stopped
  // A redirect led outside the request's redirectPrefixes; nothing was sent where it led.
  bool foreignRedirect = false;
  // Retry-After as the final response asked (libcurl reads seconds or an HTTP date); nullopt when
  // it asked nothing, something unreadable, or more than kMaxRetryAfter.
  std::optional<std::chrono::seconds> retryAfter;
  std::string finalUrl;  // the address the final response came from

  // The value of the first field of that name, compared without letter case; null when none.
  // result.Field("content-type") is "image/png" for "Content-Type: image/png".
  [[nodiscard]] const std::string* Field(std::string_view name) const;
  // The body, wherever it is.
  [[nodiscard]] std::string_view Body() const { return spooled ? spooled->view() : body; }
  // Whether the body arrived whole: the transfer ended without a fault.
  [[nodiscard]] bool whole() const { return Fault() == TransferFault::kNone; }
  // What went wrong, if anything; an HTTP error status is no fault here.
  [[nodiscard]] TransferFault Fault() const;
};

}  // namespace gallery
