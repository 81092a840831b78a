#pragma once

// Which site the program browses: a root given on the command line wins over the configuration
// file, and the file over the build-time default. Every value given is checked, so a mistake is
// reported even where another source would have overridden it.

#include <optional>
#include <string>

#include "app/startup/config_file.h"
#include "app/engine/site.h"

namespace gallery {

// The roots given on the command line, as typed.
struct SiteFlags {
  std::optional<std::string> siteRoot;
  std::optional<std::string> pictureRoot;
};

// The chosen, normalised site, or the one-line reason none can be chosen.
struct SiteChoice {
  GallerySite site;
  std::string error;
};

// ChooseSite({"http://a:81", {}}, file with picture-root = http://p, defaults) is the site
// {"http://a:81", "http://p/"}.
[[nodiscard]] SiteChoice ChooseSite(const SiteFlags& flags, const ConfigFile& file,
                                    const GallerySite& defaults);

}  // namespace gallery
