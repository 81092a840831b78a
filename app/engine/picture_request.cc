#include "app/engine/picture_request.h"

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

}  // namespace gallery
