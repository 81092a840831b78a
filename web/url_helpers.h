#pragma once

// Cutting values out of pages and header blocks. Pure functions: a missing piece gives the empty
// Text.

#include <optional>

#include "text/quote_marker.h"
#include "text/text.h"

namespace gallery {

// The text between the first startMarker at or after startPosition and the first endMarker that
// begins after it; empty when either is missing. Each "#引号" in a marker stands for '"'.
// TextBetween("a<b>c<d>", "<", ">") is "b"; TextBetween("a>b<c", "<", ">") is "".
[[nodiscard]] Text TextBetween(const Text& text, const Text& startMarker, const Text& endMarker,
                               std::optional<int> startPosition = {}, bool ignoreCase = false);

// The text after the first ":" of line, without leading and trailing spaces; empty without ":".
// HeaderLineValue("User-Agent:  X/1.0 ") is "X/1.0".
[[nodiscard]] Text HeaderLineValue(const Text& line);

}  // namespace gallery
