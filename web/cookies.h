#pragma once

// Reading the cookies a response sets out of its header block, and merging them into a caller's
// cookie text ("a=1; b=2"). Texts only: no store, expiry, domain or path. Names compare byte for
// byte, letter case significant. Both fetchers read Set-Cookie lines with these rules alone.

#include "text/text.h"

namespace gallery {

// headers with every "Set-Cookie" in any letter case written "Set-Cookie", so that the exact-case
// rules below find each such line: NormaliseSetCookieNames("set-cookie: a=1") is
// "Set-Cookie: a=1". Bytes of two-byte characters are never folded.
[[nodiscard]] Text NormaliseSetCookieNames(const Text& headers);

// The name=value part a Set-Cookie line carries, trimmed: the text after its first "Set-Cookie:"
// up to the next ";" when the line holds a ";" (empty when "Set-Cookie:" is missing), else the
// line without any "Set-Cookie:" (letter case ignored). SetCookieValue("Set-Cookie: a=1; path=/")
// is "a=1".
[[nodiscard]] Text SetCookieValue(const Text& line);

// The SetCookieValue of every line of headers ("\r\n" between lines) that contains "Set-Cookie"
// (exact case, anywhere in the line), in order, joined by "; "; empty when there is none.
// CookiesSetBy("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2; path=/") is "a=1; b=2".
[[nodiscard]] Text CookiesSetBy(const Text& headers);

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
