#pragma once

// Merging the cookies a response sets into a caller's cookie text ("a=1; b=2"). Texts only: no
// store, expiry, domain or path. Names compare byte for byte, letter case significant.

#include "text/text.h"

namespace gallery {

// Merges responseCookies into cookies, in place: every space is removed from both, the response's
// pieces come first in their order, then the caller's pieces whose names the response did not
// set; pieces ending in "=deleted" and exact repeats are dropped. Returns a copy of the new
// cookies. With cookies "a=1; b=2" and responseCookies "b=3; c=4", cookies becomes
// "b=3; c=4; a=1" and responseCookies "b=3;c=4".
Text MergeCookies(Text& cookies, Text& responseCookies);

// The part of piece before its first "=", or all of it, without surrounding spaces.
[[nodiscard]] Text CookieName(const Text& piece);

// True when some piece of pieces has exactly this name.
[[nodiscard]] bool HasCookieName(const TextArray& pieces, const Text& name);

// text split at separator with each piece kept only at its first occurrence, joined again by
// separator. DistinctEntries("x=1; y=2; x=1", "; ") is "x=1; y=2".
[[nodiscard]] Text DistinctEntries(const Text& text, const Text& separator);

// The 1-based index of the first element equal to text, or -1.
[[nodiscard]] int EntryIndex(const TextArray& list, const Text& text);

}  // namespace gallery
