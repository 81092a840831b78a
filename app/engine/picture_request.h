#pragma once

#include <optional>
#include <string>

#include "app/engine/site.h"
#include "text/text.h"
#include "web/transfer_request.h"
#include "web/transfer_result.h"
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

// Whether the answer to a picture request is plainly no picture: the server itself calls it text
// (an HTML page saying "no hotlinking", a JSON error), whatever its status, or it is markup
// whatever its label (an HTML page sent as image/jpeg). Such an answer is neither shown nor saved
// under a picture's name. PlainlyNoPicture(answer with "Content-Type: text/html; charset=utf-8")
// is true; so is an answer labelled image/jpeg whose body starts "<!DOCTYPE html>".
[[nodiscard]] bool PlainlyNoPicture(const TransferResult& answer);

}  // namespace gallery
