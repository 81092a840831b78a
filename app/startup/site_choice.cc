#include "app/startup/site_choice.h"

#include <algorithm>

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

// Checks one picture root and adds it to roots unless it is there already.
bool AddPictureRoot(const std::string& value, const std::string& where, std::vector<Text>& roots,
                    std::string& error) {
  std::string root;
  if (!Check(value, NormalisePictureRoot, where, root, error)) return false;
  if (std::find(roots.begin(), roots.end(), Text(root)) == roots.end()) roots.emplace_back(root);
  return true;
}

// The picture roots of the highest-ranking source that gives any, each value checked as
// ChooseRoot checks, in the same order.
bool ChoosePictureRoots(const std::vector<std::string>& flags,
                        const std::vector<ConfigValue>& fromFile, const std::vector<Text>& fallback,
                        const std::string& path, std::vector<Text>& out, std::string& error) {
  std::vector<Text> builtIn, filed, flagged;
  for (const Text& root : fallback) {
    if (!AddPictureRoot(root.str(), "built-in picture-root", builtIn, error)) return false;
  }
  for (const ConfigValue& root : fromFile) {
    const std::string where = path + ":" + std::to_string(root.line) + ": picture-root";
    if (!AddPictureRoot(root.value, where, filed, error)) return false;
  }
  for (const std::string& root : flags) {
    if (!AddPictureRoot(root, "--picture-root", flagged, error)) return false;
  }
  out = !flagged.empty() ? flagged : !filed.empty() ? filed : builtIn;
  return true;
}

}  // namespace

SiteChoice ChooseSite(const SiteFlags& flags, const ConfigFile& file, const GallerySite& defaults) {
  SiteChoice choice;
  std::string siteRoot;
  std::vector<Text> pictureRoots;
  if (ChooseRoot(flags.siteRoot, file.siteRoot, defaults.siteRoot.str(), "site-root", file.path,
                 NormaliseSiteRoot, siteRoot, choice.error) &&
      ChoosePictureRoots(flags.pictureRoots, file.pictureRoots, defaults.pictureRoots, file.path,
                         pictureRoots, choice.error)) {
    choice.site = GallerySite{Text(siteRoot), std::move(pictureRoots)};
  }
  return choice;
}

}  // namespace gallery
