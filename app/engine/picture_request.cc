#include "app/engine/picture_request.h"

#include <cctype>

namespace gallery {

std::optional<TransferRequest> PictureRequest(const Text& address, const GallerySite& site,
                                              const PictureTimeouts& timeouts,
                                              const std::string& caFile) {
  std::optional<TransferRequest> request =
      WinInetRequest(address, {.timeouts = timeouts, .caFile = caFile});
  if (!request || request->url.empty()) return std::nullopt;
  for (const Text& root : site.pictureRoots) request->redirectPrefixes.push_back(root.str());
  return request;
}

bool PlainlyNoPicture(const TransferResult& answer) {
  const std::string* type = answer.Field("content-type");
  if (!type) return false;
  std::string lower;
  for (const char c : *type)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("text/", 0) == 0 || lower.rfind("application/xhtml", 0) == 0 ||
         lower.rfind("application/json", 0) == 0;
}

}  // namespace gallery
