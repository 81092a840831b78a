#include "app/engine/picture_request.h"

#include <string_view>

#include "app/pictures/picture_format.h"
#include "platform/ascii_case.h"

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

namespace {

// Markup where a picture should be, whatever its label: what hotlink guards answer with. A picture
// never starts with "<" (SVG, which does, is not shown).
bool StartsAsMarkup(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && body[first] == '<';
}

}  // namespace

bool PlainlyNoPicture(const TransferResult& answer) {
  if (const std::string* type = answer.Field("content-type")) {
    for (std::string_view text : {"text/", "application/xhtml", "application/json"}) {
      if (platform::AsciiStartsWithIgnoringCase(*type, text)) return true;
    }
  }
  return SniffPicture(answer.Body()) == PictureFormat::kNone && StartsAsMarkup(answer.Body());
}

}  // namespace gallery
