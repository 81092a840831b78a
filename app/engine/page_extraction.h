#pragma once

// What the album logic takes out of the site's pages, without fetching anything.

#include <vector>

#include "app/engine/box_number.h"
#include "text/text.h"

namespace gallery {

// A picture to show: the box it goes to and the address it is fetched from.
struct BoxPicture {
  BoxNumber box;
  Text address;
};

// The pictures of an album page in source order: source n (2 … 18) on a picture server goes to
// box n. A source is on a picture server when its address begins with one of pictureRoots
// (scheme, host, port and "/", letter case significant: BeginsWithRoot, web/address_prefix.h);
// any other source, one that holds a root only further on included, is foreign: it ends the list
// when stopAtForeign is true and is skipped otherwise. With the root "http://p.example/",
// "http://p.example/1.jpg" is on the server and "http://q.example/?u=http://p.example/" is
// foreign.
// Names for stopAtForeign at a call: AlbumPictures(page, root, kStopAtForeign).
inline constexpr bool kStopAtForeign = true;
inline constexpr bool kSkipForeign = false;

[[nodiscard]] std::vector<BoxPicture> AlbumPictures(const Text& page,
                                                    const std::vector<Text>& pictureRoots,
                                                    bool stopAtForeign);

// The album ids of a list page, in page order, one per album link (repeats kept).
[[nodiscard]] std::vector<Text> AlbumIds(const Text& listPage);

}  // namespace gallery
