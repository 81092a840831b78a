#pragma once

// Which addresses belong to a server the user named: those that begin with one of its roots
// ("http://pics.example/"), compared as text, never those that merely hold a root further on.
// Album pages' picture sources and a picture server's redirects are judged alike.

#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// Whether address begins with root. A root that ends before its "/" must still end the host
// there ("http://pics.example" does not own "http://pics.example.evil/"). Letter case is
// significant: roots are written normalised, in lower case.
// BeginsWithRoot("http://p.example/1.jpg", "http://p.example/") is true;
// BeginsWithRoot("http://q.example/?u=http://p.example/", "http://p.example/") is false.
[[nodiscard]] bool BeginsWithRoot(std::string_view address, std::string_view root);

// Where a redirect from the address `from` leads when its response says `location`, resolved as
// libcurl resolves it when it follows one (its URL API, relative references and "//host" forms
// included), with the scheme and host in lower case and a default port left out; "" when it
// cannot be resolved. RedirectTarget("http://a/x/y", "../z") is "http://a/z".
[[nodiscard]] std::string RedirectTarget(std::string_view from, std::string_view location);

// Whether a redirect from `from` to `location` may be followed: to an address that begins with
// one of prefixes (any address when there are none).
[[nodiscard]] bool RedirectAllowed(std::string_view from, std::string_view location,
                                   const std::vector<std::string>& prefixes);

}  // namespace gallery
