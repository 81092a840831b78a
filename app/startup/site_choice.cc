#include "app/startup/site_choice.h"

#include "app/startup/message_quote.h"
#include "app/startup/site_roots.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

using Normalise = RootCheck (*)(std::string_view);

// Checks one value; `where` names its source in the message ("--site-root",
// "PATH:3: site-root", "built-in site root").
bool Check(const std::string& value, Normalise normalise, const std::string& where,
           std::string& out, std::string& error) {
  RootCheck check = normalise(value);
  if (!check.error.empty()) {
    error = where + " " + QuoteForMessage(value) + " " + check.error;
    return false;
  }
  out = std::move(check.value);
  return true;
}

// The root from the highest-ranking source that gives one; all given values are checked, file
// before flag, so that the messages come in the order the sources are read.
bool ChooseRoot(const std::optional<std::string>& flag, const std::optional<ConfigValue>& fromFile,
                const std::string& fallback, const char* key, const std::string& path,
                Normalise normalise, std::string& out, std::string& error) {
  const std::string builtIn = gallery::StartWords::Tr("built-in %1", key);
  if (!Check(fallback, normalise, builtIn, out, error)) return false;
  if (fromFile && !Check(fromFile->value, normalise,
                         path + ":" + std::to_string(fromFile->line) + ": " + key, out, error)) {
    return false;
  }
  return !flag || Check(*flag, normalise, std::string("--") + key, out, error);
}

}  // namespace

SiteChoice ChooseSite(const SiteFlags& flags, const ConfigFile& file, const GallerySite& defaults) {
  SiteChoice choice;
  std::string siteRoot, pictureRoot;
  if (ChooseRoot(flags.siteRoot, file.siteRoot, defaults.siteRoot.str(), "site-root", file.path,
                 NormaliseSiteRoot, siteRoot, choice.error) &&
      ChooseRoot(flags.pictureRoot, file.pictureRoot, defaults.pictureRoot.str(), "picture-root",
                 file.path, NormalisePictureRoot, pictureRoot, choice.error)) {
    choice.site = GallerySite{Text(siteRoot), Text(pictureRoot)};
  }
  return choice;
}

}  // namespace gallery
