#pragma once

// Which site the program browses: a root given on the command line wins over the configuration
// file, and the file over the build-time default. Every value given is checked, so a mistake is
// reported even where another source would have overridden it.

#include <optional>
#include <string>
#include <vector>

#include "app/engine/site.h"
#include "app/startup/config_file.h"

namespace gallery {

// The roots given on the command line, as typed; --picture-root as often as it was given.
struct SiteFlags {
  std::optional<std::string> siteRoot;
  std::vector<std::string> pictureRoots;
};

// The chosen, normalised site, or the one-line reason none can be chosen.
struct SiteChoice {
  GallerySite site;
  std::string error;
};

// Picture roots come as a whole from one source: all that the command line gives, else all that
// the file gives, else the built-in one; a root given twice counts once.
// ChooseSite({"http://a:81", {}}, file with picture-root = http://p, defaults) is the site
// {"http://a:81", {"http://p/"}}.
[[nodiscard]] SiteChoice ChooseSite(const SiteFlags& flags, const ConfigFile& file,
                                    const GallerySite& defaults);

}  // namespace gallery
