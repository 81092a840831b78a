// What the program settles before any window: site roots, the configuration file, which source
// wins, the command line and the display check.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "app/startup/command_line.h"
#include "app/startup/config_file.h"
#include "app/startup/display_check.h"
#include "app/startup/platform_plugins.h"
#include "app/startup/site_choice.h"
#include "app/startup/site_roots.h"
#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

constexpr char kNotHttp[] = "is not an http or https address";
constexpr char kNotRoot[] =
    "must be only a scheme and a host, with an optional port (no path, query or user)";

TEST(SiteRootsTest, AcceptedAddressesAreNormalised) {
  struct Case {
    const char* in;
    const char* site;
    const char* picture;
  } cases[] = {
      {"http://127.0.0.1:8765", "http://127.0.0.1:8765", "http://127.0.0.1:8765/"},
      {"http://127.0.0.1:8765/", "http://127.0.0.1:8765", "http://127.0.0.1:8765/"},
      {"HTTPS://Gallery.Example/", "https://gallery.example", "https://gallery.example/"},
      // A port is part of where the site is; only the scheme's default one says nothing.
      {"http://gallery.example:80", "http://gallery.example", "http://gallery.example/"},
      {"https://gallery.example:443/", "https://gallery.example", "https://gallery.example/"},
      {"https://gallery.example:80", "https://gallery.example:80", "https://gallery.example:80/"},
      {"http://[::1]:9000", "http://[::1]:9000", "http://[::1]:9000/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const RootCheck site = NormaliseSiteRoot(c.in);
    const RootCheck picture = NormalisePictureRoot(c.in);
    EXPECT_EQ(site.error, "");
    EXPECT_EQ(site.value, c.site);
    EXPECT_EQ(picture.error, "");
    EXPECT_EQ(picture.value, c.picture);
  }
}

TEST(SiteRootsTest, RefusedAddressesSayWhy) {
  struct Case {
    const char* in;
    const char* error;
  } cases[] = {
      {"", kNotHttp},
      {"gallery.example", kNotHttp},  // no scheme is guessed
      {"ftp://gallery.example", kNotHttp},
      {"file:///etc/passwd", kNotHttp},
      {"http://", kNotHttp},
      {"http://gallery example", kNotHttp},
      {"http://gallery.example:99999", kNotHttp},
      {"http://gallery.example/gexing/", kNotRoot},  // the program appends its own paths
      {"http://gallery.example/?page=1", kNotRoot},
      {"http://gallery.example/#top", kNotRoot},
      {"http://user:secret@gallery.example", kNotRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormaliseSiteRoot(c.in).error, c.error);
    EXPECT_EQ(NormalisePictureRoot(c.in).error, c.error);
    EXPECT_EQ(NormaliseSiteRoot(c.in).value, "");
  }
}

TEST(ConfigFileTest, PathFollowsXdgRules) {
  const std::string tail = "/gallery-browser/gallery-browser.conf";
  EXPECT_EQ(ConfigFilePath("/x/conf", "/home/a"), "/x/conf" + tail);
  EXPECT_EQ(ConfigFilePath(nullptr, "/home/a"), "/home/a/.config" + tail);
  EXPECT_EQ(ConfigFilePath("", "/home/a"), "/home/a/.config" + tail);
  EXPECT_EQ(ConfigFilePath("relative", "/home/a"), "/home/a/.config" + tail);  // ignored
  EXPECT_EQ(ConfigFilePath(nullptr, nullptr), "");
}

TEST(ConfigFileTest, ParsesKeysCommentsAndLineEnds) {
  const ConfigRead read = ParseConfigText(
      "# my gallery\r\n\r\n  site-root\t=  https://g.example  \r\npicture-root=https://p.example/",
      "f.conf");
  EXPECT_EQ(read.error, "");
  ASSERT_TRUE(read.file.siteRoot && read.file.pictureRoots.size() == 1u);
  EXPECT_EQ(read.file.siteRoot->value, "https://g.example");
  EXPECT_EQ(read.file.siteRoot->line, 3);
  EXPECT_EQ(read.file.pictureRoots[0].value, "https://p.example/");
  EXPECT_EQ(read.file.pictureRoots[0].line, 4);
  EXPECT_FALSE(ParseConfigText("", "f.conf").file.siteRoot);
}

TEST(ConfigFileTest, ReadsEveryKey) {
  const ConfigRead read = ParseConfigText(
      "proxy = none\nprefetch = no\nconnections-per-host = 2\nsite-root = http://a\n"
      "picture-root = http://p\nrequests-per-second = 0.5\ncache-size = 0\nstart = last\n",
      "f.conf");
  EXPECT_EQ(read.error, "");
  ASSERT_TRUE(read.file.proxy && read.file.prefetch && read.file.connectionsPerHost);
  ASSERT_TRUE(read.file.cacheSize && read.file.start);
  EXPECT_EQ(read.file.cacheSize->value, "0");
  EXPECT_EQ(read.file.start->value, "last");
  EXPECT_EQ(read.file.proxy->value, "none");
  EXPECT_EQ(read.file.prefetch->value, "no");
  EXPECT_EQ(read.file.connectionsPerHost->value, "2");
  EXPECT_EQ(read.file.connectionsPerHost->line, 3);
  ASSERT_TRUE(read.file.requestsPerSecond);
  EXPECT_EQ(read.file.requestsPerSecond->value, "0.5");
  EXPECT_EQ(KnownConfigKeys(),
            "site-root, picture-root, proxy, prefetch, connections-per-host, requests-per-second, "
            "cache-size, start");
}

TEST(ConfigFileTest, MalformedLinesNameFileAndLine) {
  const std::string known = " (known keys: " + KnownConfigKeys() + ")";
  struct Case {
    const char* text;
    std::string error;
  } cases[] = {
      {"site-root = http://a\nsite_root = http://b\n",
       "f.conf:2: unknown key \"site_root\"" + known},
      {"\nsite-root http://a\n", "f.conf:2: expected \"key = value\"" + known},
      {"= http://a\n", "f.conf:1: expected \"key = value\"" + known},
      {"prefetch = yes\nprefetch = no\n", "f.conf:2: prefetch is already set on line 1"},
      // A key is the user's text too: it is shown escaped.
      {"\x1b[2Jcolour = blue\n", "f.conf:1: unknown key \"\\x1b[2Jcolour\"" + known},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseConfigText(c.text, "f.conf").error, c.error);
  }
}

TEST(ConfigFileTest, ReadsRealFiles) {
  testing::ScopedTempDir dir;
  const std::string path = dir.path() + "/gallery-browser.conf";
  // A missing file is simply no configuration.
  EXPECT_EQ(ReadConfigFile(path).error, "");
  EXPECT_FALSE(ReadConfigFile(path).file.siteRoot);
  EXPECT_EQ(ReadConfigFile(dir.path() + "/no/such/folder/x.conf").error, "");

  std::ofstream(path) << "site-root = http://a.example\n";
  EXPECT_EQ(ReadConfigFile(path).file.siteRoot->value, "http://a.example");

  // A folder where the file should be cannot be read, whoever runs the test.
  const std::string folder = dir.path() + "/folder.conf";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ReadConfigFile(folder).error, "cannot read " + folder + ": Is a directory");

  std::ofstream(path, std::ios::binary) << std::string("site-root = http://a\0b\n", 23);
  EXPECT_EQ(ReadConfigFile(path).error, path + ": not a text file");
}

TEST(ConfigFileTest, UnreadableFileIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  testing::ScopedTempDir dir;
  const std::string path = dir.path() + "/gallery-browser.conf";
  std::ofstream(path) << "site-root = http://a.example\n";
  chmod(path.c_str(), 0);
  EXPECT_EQ(ReadConfigFile(path).error, "cannot read " + path + ": Permission denied");
}

ConfigFile FileWith(std::optional<std::string> site, std::optional<std::string> picture) {
  ConfigFile file;
  file.path = "/c/g.conf";
  if (site) file.siteRoot = ConfigValue{*site, 2};
  if (picture) file.pictureRoots = {ConfigValue{*picture, 5}};
  return file;
}

TEST(SiteChoiceTest, FlagWinsOverFileOverDefault) {
  const GallerySite defaults{"http://127.0.0.1:8765", {"http://127.0.0.1:8766/"}};
  const std::string flag = "http://flag.example", file = "http://file.example";
  struct Case {
    const char* name;
    std::optional<std::string> flag, file;
    const char* site;
    const char* picture;
  } cases[] = {
      {"default", {}, {}, "http://127.0.0.1:8765", "http://127.0.0.1:8766/"},
      {"file", {}, file, "http://file.example", "http://file.example/"},
      {"flag", flag, {}, "http://flag.example", "http://flag.example/"},
      {"flag and file", flag, file, "http://flag.example", "http://flag.example/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SiteFlags flags{c.flag, c.flag ? std::vector{*c.flag} : std::vector<std::string>{}};
    const SiteChoice choice = ChooseSite(flags, FileWith(c.file, c.file), defaults);
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.site.siteRoot, Text(c.site));
    EXPECT_EQ(choice.site.pictureRoots, std::vector<Text>{Text(c.picture)});
  }
  // Each root on its own: the site from the flag, the pictures from the file.
  const SiteChoice mixed = ChooseSite({flag, {}}, FileWith({}, "https://p.example"), defaults);
  EXPECT_EQ(mixed.site.siteRoot, Text("http://flag.example"));
  EXPECT_EQ(mixed.site.pictureRoots, std::vector<Text>{Text("https://p.example/")});
}

TEST(SiteChoiceTest, BadValuesNameTheirSource) {
  const GallerySite defaults{"http://127.0.0.1:8765", {"http://127.0.0.1:8766/"}};
  struct Case {
    SiteFlags flags;
    ConfigFile file;
    GallerySite defaults;
    std::string error;
  } cases[] = {
      {{"ftp://a", {}},
       FileWith({}, {}),
       defaults,
       "--site-root \"ftp://a\" " + std::string(kNotHttp)},
      {{{}, {"http://p/x"}},
       FileWith({}, {}),
       defaults,
       "--picture-root \"http://p/x\" " + std::string(kNotRoot)},
      // Checked even though the flag would win: the file is wrong and should be fixed.
      {{"http://ok", {}},
       FileWith("gopher://a", {}),
       defaults,
       "/c/g.conf:2: site-root \"gopher://a\" " + std::string(kNotHttp)},
      {{}, FileWith({}, ""), defaults, "/c/g.conf:5: picture-root \"\" " + std::string(kNotHttp)},
      {{},
       FileWith({}, {}),
       {"127.0.0.1", {"http://p/"}},
       "built-in site-root \"127.0.0.1\" " + std::string(kNotHttp)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const SiteChoice choice = ChooseSite(c.flags, c.file, c.defaults);
    EXPECT_EQ(choice.error, c.error);
    EXPECT_EQ(choice.site.siteRoot, Text());
  }
}

// A site whose pictures live on several hosts: picture-root given again, in the file or on the
// command line, adds a host; the roots come from one source as a whole.
TEST(SiteChoiceTest, RepeatedPictureRootsAddHosts) {
  const GallerySite defaults{"http://127.0.0.1:8765", {"http://127.0.0.1:8766/"}};
  const CommandLine twice = ParseCommandLine(
      {"gallery-browser", "--picture-root", "http://a", "--picture-root=HTTP://B:81/"});
  EXPECT_EQ(twice.action, CommandLine::Action::kRun);
  EXPECT_EQ(twice.flags.pictureRoots, (std::vector<std::string>{"http://a", "HTTP://B:81/"}));
  const ConfigRead read =
      ParseConfigText("picture-root = http://c\nproxy = none\npicture-root = http://d:80/\n", "f");
  EXPECT_EQ(read.error, "");
  ASSERT_EQ(read.file.pictureRoots.size(), 2u);
  EXPECT_EQ(read.file.pictureRoots[1].value, "http://d:80/");
  EXPECT_EQ(read.file.pictureRoots[1].line, 3);
  ConfigFile file = read.file;
  file.path = "/c/g.conf";

  const std::vector<std::string> none;
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    bool withFile;
    std::vector<Text> roots;  // empty: refused with `error`
    std::string error;
  } cases[] = {
      {"flags, in order", twice.flags.pictureRoots, true, {"http://a/", "http://b:81/"}, ""},
      {"the file's", none, true, {"http://c/", "http://d/"}, ""},
      {"built-in", none, false, {"http://127.0.0.1:8766/"}, ""},
      {"the same root twice counts once", {"http://a", "HTTP://A/"}, true, {"http://a/"}, ""},
      {"a bad second flag",
       {"http://a", "ftp://x"},
       true,
       {},
       "--picture-root \"ftp://x\" " + std::string(kNotHttp)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SiteChoice choice =
        ChooseSite({std::nullopt, c.flags}, c.withFile ? file : ConfigFile{}, defaults);
    EXPECT_EQ(choice.error, c.error);
    EXPECT_EQ(choice.site.pictureRoots, c.roots);
  }
  file.pictureRoots.push_back({"http://e/x", 7});
  EXPECT_EQ(ChooseSite({}, file, defaults).error,
            "/c/g.conf:7: picture-root \"http://e/x\" " + std::string(kNotRoot));
}

TEST(CommandLineTest, OptionsHelpVersionAndRefusals) {
  using Action = CommandLine::Action;
  const CommandLine both =
      ParseCommandLine({"gallery-browser", "--site-root", "http://a", "--picture-root=http://b/"});
  EXPECT_EQ(both.action, Action::kRun);
  EXPECT_EQ(both.flags.siteRoot, "http://a");
  EXPECT_EQ(both.flags.pictureRoots, std::vector<std::string>{"http://b/"});
  const CommandLine none = ParseCommandLine({"gallery-browser"});
  EXPECT_EQ(none.action, Action::kRun);
  EXPECT_FALSE(none.flags.siteRoot);
  EXPECT_TRUE(none.flags.pictureRoots.empty());

  const CommandLine help = ParseCommandLine({"gallery-browser", "--help"});
  EXPECT_EQ(help.action, Action::kHelp);
  EXPECT_NE(help.text.find("Usage: gallery-browser [options]"), std::string::npos);
  EXPECT_NE(help.text.find("--site-root <URL>"), std::string::npos);
  EXPECT_NE(help.text.find("--picture-root <URL>"), std::string::npos);
  EXPECT_NE(help.text.find("gallery-browser.conf"), std::string::npos);
  const CommandLine version = ParseCommandLine({"gallery-browser", "--version"});
  EXPECT_EQ(version.action, Action::kVersion);
  EXPECT_EQ(version.text, "gallery-browser " GALLERY_VERSION "\n");

  struct Case {
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {{"gallery-browser", "--site-root"}, "Missing value after '--site-root' (see --help)"},
      {{"gallery-browser", "--sight-root=x"}, "Unknown option 'sight-root' (see --help)"},
      {{"gallery-browser", "http://a"}, "unexpected argument \"http://a\" (see --help)"},
      {{"gallery-browser", "--help-all"}, "Unknown option 'help-all' (see --help)"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.error);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, Action::kRefuse);
    EXPECT_EQ(line.text, c.error);
  }
}

constexpr char kNoDisplay[] =
    "needs a graphical display (X11 or Wayland) and found none: run it in a desktop session, or "
    "set DISPLAY or WAYLAND_DISPLAY";
constexpr char kNoWaylandPlugin[] =
    "Qt's Wayland platform plugin is not installed (package qt6-wayland) and no X server answers "
    "instead: install qt6-wayland, or set DISPLAY";

TEST(DisplayCheckTest, ChoosesWhatQtCanUse) {
  using Outcome = DisplayChoice::Outcome;
  const std::set<std::string> all{"xcb", "wayland", "wayland-egl", "offscreen"};
  const std::set<std::string> noWayland{"xcb", "offscreen"};
  struct Case {
    const char* name;
    DisplayEnv env;  // -platform, QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, runtime dir, session
    bool xUp, waylandUp;
    std::set<std::string> plugins;
    Outcome want;
    std::string message;
  } cases[] = {
      {"nothing at all",
       {"", "", "", "", "/run/user/0", ""},
       true,
       true,
       all,
       Outcome::kNone,
       kNoDisplay},
      {"X server up", {"", "", ":5", "", "", ""}, true, false, all, Outcome::kAsIs, ""},
      {"DISPLAY set, no server",
       {"", "", ":5", "", "", ""},
       false,
       false,
       all,
       Outcome::kNone,
       kNoDisplay},
      {"compositor up", {"", "", "", "wayland-1", "/r", ""}, false, true, all, Outcome::kAsIs, ""},
      {"compositor named, none there",
       {"", "", "", "wayland-1", "/r", ""},
       false,
       false,
       all,
       Outcome::kNone,
       kNoDisplay},
      {"Wayland session's default socket",
       {"", "", "", "", "/r", "wayland"},
       false,
       true,
       all,
       Outcome::kAsIs,
       ""},
      // Qt would try Wayland without its plugin, then X11 without a server, and abort.
      {"Wayland without plugin or X",
       {"", "", "", "wayland-1", "/r", "wayland"},
       false,
       true,
       noWayland,
       Outcome::kNone,
       kNoWaylandPlugin},
      {"Wayland without plugin, X down",
       {"", "", ":5", "wayland-1", "/r", ""},
       false,
       true,
       noWayland,
       Outcome::kNone,
       kNoWaylandPlugin},
      {"Wayland without plugin, X up",
       {"", "", ":5", "wayland-1", "/r", ""},
       true,
       true,
       noWayland,
       Outcome::kX11Fallback,
       "Qt's Wayland platform plugin is not installed (package qt6-wayland); using X11 on "
       "DISPLAY :5 instead"},
      {"wayland asked, no plugin, X up",
       {"", "wayland", ":5", "wayland-1", "/r", ""},
       true,
       true,
       noWayland,
       Outcome::kX11Fallback,
       "Qt's Wayland platform plugin is not installed (package qt6-wayland); using X11 on "
       "DISPLAY :5 instead"},
      // -platform wins over QT_QPA_PLATFORM in Qt, so setting the variable would change nothing.
      {"-platform wayland, no plugin",
       {"wayland", "", ":5", "wayland-1", "/r", ""},
       true,
       true,
       noWayland,
       Outcome::kNone,
       "Qt's platform plugin \"wayland\" is not installed (package qt6-wayland)"},
      {"-platform over the variable",
       {"offscreen", "xcb", "", "", "", ""},
       false,
       false,
       all,
       Outcome::kAsIs,
       ""},
      {"offscreen needs no server",
       {"", "offscreen", "", "", "", ""},
       false,
       false,
       all,
       Outcome::kAsIs,
       ""},
      {"offscreen without plugin",
       {"", "offscreen", "", "", "", ""},
       false,
       false,
       {"xcb"},
       Outcome::kNone,
       "Qt's platform plugin \"offscreen\" is not installed"},
      {"X up, no xcb plugin",
       {"", "", ":5", "", "", ""},
       true,
       false,
       {"offscreen"},
       Outcome::kNone,
       "Qt's platform plugin \"xcb\" is not installed (package qt6-qpa-plugins)"},
      // The names are the user's text: on a terminal they must show, not act, and not run long.
      {"-platform with a newline and an escape sequence",
       {"no\x1b[2J\npe", "", ":5", "", "", ""},
       true,
       false,
       all,
       Outcome::kNone,
       "Qt's platform plugin \"no\\x1b[2j\\npe\" is not installed"},
      {"-platform of 300 characters",
       {std::string(300, 'p'), "", ":5", "", "", ""},
       true,
       false,
       all,
       Outcome::kNone,
       "Qt's platform plugin \"" + std::string(200, 'p') + "\"… (300 bytes) is not installed"},
      {"DISPLAY with an escape sequence, X11 fallback",
       {"", "", ":5\x1b]0;t\x07", "wayland-1", "/r", ""},
       true,
       true,
       noWayland,
       Outcome::kX11Fallback,
       "Qt's Wayland platform plugin is not installed (package qt6-wayland); using X11 on "
       "DISPLAY :5\\x1b]0;t\\x07 instead"},
      {"xcb asked, only Wayland up",
       {"", "xcb", ":5", "wayland-1", "/r", ""},
       false,
       true,
       all,
       Outcome::kNone,
       kNoDisplay},
      {"list: Wayland down, X up",
       {"", "wayland;xcb", ":5", "", "/r", ""},
       true,
       false,
       all,
       Outcome::kAsIs,
       ""},
      {"options and capitals",
       {"", "XCB:nograb", ":5", "", "", ""},
       true,
       false,
       all,
       Outcome::kAsIs,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayProbes probes{[&](const std::string& display) {
                           EXPECT_EQ(display, c.env.display);
                           return c.xUp;
                         },
                         [&](const std::string& path) {
                           EXPECT_EQ(path.rfind('/', 0), 0u) << path;
                           return c.waylandUp;
                         },
                         [&](const std::string& key) { return c.plugins.count(key) != 0; }};
    const DisplayChoice choice = ChooseDisplay(c.env, probes);
    EXPECT_EQ(choice.outcome, c.want);
    EXPECT_EQ(choice.message, c.message);
    EXPECT_EQ(DisplayAvailable(c.env, probes), c.want != Outcome::kNone);
  }
}

TEST(PlatformPluginsTest, KeysComeFromPluginMetadata) {
  const std::vector<std::string> folders = PlatformPluginFolders();
  ASSERT_FALSE(folders.empty());
  const std::string qtFolder = folders.back();
  const std::set<std::string> keys = PlatformPluginKeys(folders);
  EXPECT_TRUE(keys.count("xcb") && keys.count("offscreen") && keys.count("minimal"));

  // A platform plugin under any name counts; a file named like one, or another kind of plugin,
  // does not.
  testing::ScopedTempDir dir;
  namespace fs = std::filesystem;
  fs::copy_file(qtFolder + "/libqxcb.so", dir.path() + "/renamed.so");
  std::ofstream(dir.path() + "/libqwayland-generic.so") << "not a plugin";
  fs::copy_file(fs::path(qtFolder).parent_path() / "imageformats/libqgif.so",
                dir.path() + "/libqgif.so");
  EXPECT_EQ(PlatformPluginKeys({dir.path()}), std::set<std::string>{"xcb"});
  EXPECT_EQ(PlatformPluginKeys({dir.path() + "/missing"}), std::set<std::string>{});
}

TEST(PlatformPluginsTest, FoldersFollowQtsOrder) {
  testing::ScopedTempDir dir;
  std::filesystem::create_directories(dir.path() + "/extra/platforms");
  testing::ScopedEnv qpaPath("QT_QPA_PLATFORM_PLUGIN_PATH", dir.path());
  testing::ScopedEnv pluginPath("QT_PLUGIN_PATH", dir.path() + "/missing:" + dir.path() + "/extra");
  const std::vector<std::string> folders = PlatformPluginFolders();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], dir.path());
  EXPECT_EQ(folders[1], dir.path() + "/extra/platforms");
}

}  // namespace
}  // namespace gallery
