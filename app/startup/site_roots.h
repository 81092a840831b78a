#pragma once

// Checking and normalising the two site addresses a user may give (on the command line or in the
// configuration file), with libcurl's URL parser.

#include <string>
#include <string_view>

namespace gallery {

// A normalised address, or the reason it was refused (then `value` is empty).
struct RootCheck {
  std::string value;
  std::string error;  // empty when the address was accepted
};

// An http or https address of scheme, host and optional port, with nothing after the host but an
// optional "/". The scheme comes out in lower case, a port equal to the scheme's default is
// dropped, and there is no trailing slash.
// NormaliseSiteRoot("HTTP://gallery.example:80/") is {"http://gallery.example", ""}.
[[nodiscard]] RootCheck NormaliseSiteRoot(std::string_view address);

// The same checks, but the result ends in "/" (the program downloads only pictures whose address
// begins with it). NormalisePictureRoot("https://pics.example:8443") is
// {"https://pics.example:8443/", ""}.
[[nodiscard]] RootCheck NormalisePictureRoot(std::string_view address);

}  // namespace gallery
