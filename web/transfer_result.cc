/*
 * Looks up header fields and sorts a finished transfer's outcome into a TransferFault, using only
 * the values the transfer stored in the result.
 */
#include "web/transfer_result.h"

#include "platform/ascii_case.h"

namespace gallery {

// Searches in arrival order, so when a name repeats, the first field wins. The pointer points into
// fields and stays usable while the result and its fields are unchanged.
const std::string* TransferResult::Field(std::string_view name) const {
  for (const HeaderField& field : fields) {
    if (platform::AsciiEqualsIgnoringCase(field.name, name)) return &field.value;
  }
  return nullptr;
}

TransferFault TransferResult::Fault() const {
  // The order of these checks matters. cancelled outranks every code, CURLE_OK then means kNone,
  // and foreignRedirect and tooLarge decide before the code is looked at.
  if (cancelled) return TransferFault::kCancelled;
  if (code == CURLE_OK) return TransferFault::kNone;
  if (foreignRedirect) return TransferFault::kForeignRedirect;
  if (tooLarge) return TransferFault::kTooLarge;
  switch (code) {
    case CURLE_FAILED_INIT:
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return TransferFault::kBadAddress;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // Once connected: libcurl would not follow a redirect (from https down to http).
      return sent ? TransferFault::kInsecure : TransferFault::kBadAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return TransferFault::kRefused;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return TransferFault::kInsecure;
    case CURLE_TOO_MANY_REDIRECTS:
      return TransferFault::kTooManyHops;
    case CURLE_BAD_CONTENT_ENCODING:
      return TransferFault::kUndecodable;
    case CURLE_ABORTED_BY_CALLBACK:
      return TransferFault::kCancelled;
    default:
      // Timed out, reset, closed: before the final response began, or in its middle.
      return status == 0 && body.empty() ? TransferFault::kNoAnswer : TransferFault::kCutShort;
  }
}

}  // namespace gallery
