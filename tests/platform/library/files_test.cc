/*
 * Tests WriteBytesToFile and SpecialFolderPath on real folders under a fresh temporary folder.
 * HOME and the XDG variables are set or cleared through ScopedEnv, so the machine's own setup
 * cannot change the results. Paths are GBK Text: the localized desktop test shows a GBK path
 * ending as a UTF-8 file name on disk, and a path that is not valid GBK fails.
 */
#include "platform/library/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/user_dirs.h"
#include "tests/scoped_temp_dir.h"
#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;
using testing::ReadFile;
using testing::ScopedEnv;
using testing::ScopedTempDir;

TEST(WriteBytesToFileTest, WritesPartsInOrderAndTruncates) {
  ScopedTempDir dir;
  const Text path(dir.path() + "/a.jpg");
  ASSERT_TRUE(
      WriteBytesToFile(path, {Bytes(std::string("ab\0", 3)), Bytes(), Bytes(std::string("c"))}));
  EXPECT_EQ(ReadFile(dir.path() + "/a.jpg"), std::string("ab\0c", 4));
  // Writing one empty part still truncates the existing file to zero bytes.
  ASSERT_TRUE(WriteBytesToFile(path, {Bytes()}));  // empties the file
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/a.jpg"));
  EXPECT_EQ(ReadFile(dir.path() + "/a.jpg"), "");
}

TEST(WriteBytesToFileTest, FailuresAreFalse) {
  ScopedTempDir dir;
  testing::WriteFile(dir.path() + "/plain", "x");
  struct Case {
    const char* name;
    Text path;
  } cases[] = {
      {"empty path", Text()},
      {"missing folder", Text(dir.path() + "/no/such/x.jpg")},
      {"folder is a file", Text(dir.path() + "/plain/x.jpg")},
      {"path is a folder", Text(dir.path())},
      {"not valid GBK", Text(dir.path() + "/\x81")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(WriteBytesToFile(c.path, {Bytes(std::string("x"))}));
  }
  // None of the failing writes may touch the file already there.
  EXPECT_EQ(ReadFile(dir.path() + "/plain"), "x");
}

// A desktop folder with a Chinese name, as a Chinese desktop session sets it up, must work from
// the folder lookup through to the written file.
TEST(SpecialFolderPathTest, LocalizedDesktopEndToEnd) {
  ScopedTempDir home;
  std::filesystem::create_directories(home.path() + "/.config");
  std::filesystem::create_directories(home.path() + "/桌面");
  testing::WriteFile(home.path() + "/.config/user-dirs.dirs",
                     "# written by xdg-user-dirs-update\n"
                     "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  ScopedEnv homeEnv("HOME", home.path());
  // With XDG_CONFIG_HOME cleared, the user-dirs.dirs file under $HOME/.config is the one read.
  ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);

  const Text desktop = SpecialFolderPath(platform::kFolderDesktop);
  // Results come back as GBK and end in a slash.
  EXPECT_EQ(desktop, Text(platform::Utf8ToGbk(home.path() + "/桌面/")));
  EXPECT_EQ(SpecialFolderPath(platform::kFolderDocuments),
            Text(platform::Utf8ToGbk(home.path() + "/文档/")));

  ASSERT_TRUE(WriteBytesToFile(desktop + G("图片.jpg"), {Bytes(std::string("JPEG"))}));
  EXPECT_EQ(ReadFile(home.path() + "/桌面/图片.jpg"), "JPEG");
}

// No user-dirs.dirs exists here, so each kind falls back. Desktop is under home, Documents is home
// itself, Favorites and the unknown kinds 12 and 0 are empty, and Temporary follows TMPDIR.
TEST(SpecialFolderPathTest, FallbacksAndKinds) {
  ScopedTempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
  // TMPDIR is fixed so that the expected temporary folder is the same on every machine.
  ScopedEnv tmpEnv("TMPDIR", "/var/tmp");
  const std::string h = home.path();
  struct Case {
    int kind;
    std::string want;
  } cases[] = {
      {platform::kFolderDesktop, h + "/Desktop/"},
      {platform::kFolderDocuments, h + "/"},
      {platform::kFolderFavorites, ""},
      {platform::kFolderFonts, h + "/.local/share/fonts/"},
      {platform::kFolderStartMenu, h + "/.local/share/applications/"},
      {platform::kFolderPrograms, h + "/.local/share/applications/"},
      {platform::kFolderStartup, h + "/.config/autostart/"},
      {platform::kFolderAppData, h + "/.config/"},
      {platform::kFolderSystemRoot, "/usr/"},
      {platform::kFolderSystem, "/usr/lib/"},
      {platform::kFolderTemporary, "/var/tmp/"},
      {12, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(SpecialFolderPath(c.kind), Text(c.want));
  }
}

}  // namespace
}  // namespace gallery
