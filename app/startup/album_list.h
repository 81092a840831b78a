#pragma once

// The albums --save is given: lists of album ids and ranges, "1001-1005,1010".

#include <string>
#include <vector>

#include "text/text.h"

namespace gallery {

// A range may name at most this many albums, and so may all lists together: a typo such as
// "1001-10010000" is refused instead of starting ten million albums.
inline constexpr int kMostListedAlbums = 100000;

struct AlbumList {
  std::vector<Text> ids;  // in the order given, each once
  std::string error;      // why the lists are refused, in the user's language; empty when not
};

// Reads each value as a list of items separated by ",": an item "A-B" of digits on both sides is
// the range from A to B counting up numerically (a start written with leading zeros keeps its
// width: "098-101" is 098, 099, 100, 101); any other item is one album id, as the site names it
// (a character GBK cannot hold is percent-encoded, as the drop-down shows it). Spaces around an
// item are dropped. Refused: an empty item, a range that counts down, control characters, and
// more than kMostListedAlbums albums. Spaces around the dash of a range are dropped too.
// ReadAlbumLists({"1001-1003,1010", "1002"}) is 1001, 1002, 1003, 1010.
[[nodiscard]] AlbumList ReadAlbumLists(const std::vector<std::string>& values);

}  // namespace gallery
