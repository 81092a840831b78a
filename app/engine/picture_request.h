#pragma once

#include <optional>
#include <string>

#include "app/engine/site.h"
#include "text/text.h"
#include "web/transfer_request.h"
#include "web/wininet_fetch.h"

namespace gallery {

// The request for a picture as the program sends it: the picture fetcher's, with redirects held
// to the site's picture roots, so that a picture server can send the program to its own pictures
// or another picture server's and nowhere else. nullopt for an address no request can be made of.
// PictureRequest("http://p.example/1.jpg", site, {}, "")->url is "http://p.example/1.jpg".
[[nodiscard]] std::optional<TransferRequest> PictureRequest(const Text& address,
                                                            const GallerySite& site,
                                                            const PictureTimeouts& timeouts,
                                                            const std::string& caFile);

}  // namespace gallery
