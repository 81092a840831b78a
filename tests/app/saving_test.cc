#include "app/saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/headless_controls.h"
#include "platform/codepage.h"
#include "tests/app/scoped_no_file_growth.h"
#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::ScopedNoFileGrowth;
using testing::ScopedTempDir;

// A home whose desktop folder has the Chinese name a Chinese desktop session gives it.
class SavingTest : public ::testing::Test {
 protected:
  SavingTest() : homeEnv_("HOME", home_.path()), configEnv_("XDG_CONFIG_HOME", std::nullopt) {
    std::filesystem::create_directories(home_.path() + "/.config");
    desktop_ = home_.path() + "/桌面";
    std::filesystem::create_directories(desktop_);
    testing::WriteFile(home_.path() + "/.config/user-dirs.dirs",
                       "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  }

  std::vector<std::filesystem::path> Saved() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(desktop_)) {
      files.push_back(entry.path());
    }
    return files;
  }

  ScopedTempDir home_;
  ScopedEnv homeEnv_;
  ScopedEnv configEnv_;
  std::string desktop_;
  HeadlessControls controls_;
};

TEST_F(SavingTest, WritesTheBoxBytesUnderARandomNumber) {
  const Bytes picture(std::string("\xFF\xD8jpeg\0bytes", 11));
  controls_.SetPicture(7, picture);
  const SaveOutcome outcome = SavePicture(controls_, 7);
  const auto files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(outcome.kind, SaveOutcome::Kind::kSaved);
  std::string written;
  ASSERT_TRUE(platform::GbkToUtf8Exact(outcome.path.view(), &written));
  EXPECT_EQ(std::filesystem::path(written), files[0]);
  EXPECT_EQ(files[0].extension(), ".jpg");
  const std::string stem = files[0].stem().string();
  EXPECT_TRUE(stem == "0" || stem.front() != '0');  // no leading zeros
  EXPECT_LE(std::stoi(stem), 32767);
  EXPECT_EQ(ReadFile(files[0].string()), picture.str());
}

TEST_F(SavingTest, EmptyBoxWritesAnEmptyFile) {
  EXPECT_EQ(SavePicture(controls_, 18).kind, SaveOutcome::Kind::kSaved);
  const auto files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0].string()), "");
}

// Every name but one is taken: the press must find that one, and replace nothing.
TEST_F(SavingTest, TakesTheNextFreeNameAndReplacesNothing) {
  for (int n = 0; n < 32768; ++n) {
    if (n != 12345) testing::WriteFile(desktop_ + "/" + std::to_string(n) + ".jpg", "old");
  }
  controls_.SetPicture(2, Bytes(std::string("new")));
  EXPECT_EQ(SavePicture(controls_, 2).kind, SaveOutcome::Kind::kSaved);
  EXPECT_EQ(ReadFile(desktop_ + "/12345.jpg"), "new");
  EXPECT_EQ(ReadFile(desktop_ + "/0.jpg"), "old");
  EXPECT_EQ(ReadFile(desktop_ + "/32767.jpg"), "old");

  // Now every name is taken: nothing is written and nothing replaced.
  EXPECT_EQ(SavePicture(controls_, 2).kind, SaveOutcome::Kind::kNoFreeName);
  EXPECT_EQ(Saved().size(), 32768u);
  int replaced = 0;
  for (int n = 0; n < 32768; ++n) {
    if (n != 12345) replaced += ReadFile(desktop_ + "/" + std::to_string(n) + ".jpg") != "old";
  }
  EXPECT_EQ(replaced, 0);
}

TEST_F(SavingTest, TwoPressesMakeTwoFiles) {
  controls_.SetPicture(3, Bytes(std::string("a")));
  EXPECT_EQ(SavePicture(controls_, 3).kind, SaveOutcome::Kind::kSaved);
  EXPECT_EQ(SavePicture(controls_, 3).kind, SaveOutcome::Kind::kSaved);
  EXPECT_EQ(Saved().size(), 2u);
}

// Every file under root, as paths relative to it.
std::vector<std::string> FilesUnder(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A fresh account has no desktop folder; the first save makes it, with its parents.
TEST(SavingFolderTest, MissingDesktopFolderIsMadeWithParents) {
  struct Case {
    const char* name;
    std::optional<std::string> userDirs;  // the user-dirs.dirs text; none: no such file
    std::string folder;                   // where the picture must land, under the home
  } cases[] = {
      {"no user-dirs.dirs", std::nullopt, "Desktop"},
      {"XDG_DESKTOP_DIR two levels deep", "XDG_DESKTOP_DIR=\"$HOME/a/b/桌面\"\n", "a/b/桌面"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir home;
    ScopedEnv homeEnv("HOME", home.path());
    ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + "/config");
    std::filesystem::create_directories(home.path() + "/config");
    if (c.userDirs) testing::WriteFile(home.path() + "/config/user-dirs.dirs", *c.userDirs);
    HeadlessControls controls;
    controls.SetPicture(5, Bytes(std::string("picture")));
    EXPECT_EQ(SavePicture(controls, 5).kind, SaveOutcome::Kind::kSaved);
    const std::vector<std::string> files = FilesUnder(home.path());
    ASSERT_EQ(files.size(), c.userDirs ? 2u : 1u);  // the picture (and user-dirs.dirs)
    const std::string picture = files[0].rfind("config/", 0) == 0 ? files[1] : files[0];
    EXPECT_EQ(std::filesystem::path(picture).parent_path(), c.folder);
    EXPECT_EQ(ReadFile(home.path() + "/" + picture), "picture");
  }
}

// Whatever goes wrong, nothing is written anywhere: not in the home, not in the working folder.
TEST(SavingFolderTest, FailuresWriteNothingAnywhere) {
  struct Case {
    const char* name;
    std::string userDirs;
    bool desktopIsAFile;
    bool noFileGrowth;
    SaveOutcome::Kind want;
  } cases[] = {
      // Korean has no GBK form: the folder cannot be named, and an empty folder would make the
      // name relative to the working folder.
      {"folder name not in GBK", "XDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n", false, false,
       SaveOutcome::Kind::kNoFolder},
      {"desktop is a file", "", true, false, SaveOutcome::Kind::kNoFolder},
      {"write fails", "", false, true, SaveOutcome::Kind::kWriteFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir home;
    ScopedTempDir work;
    ScopedEnv homeEnv("HOME", home.path());
    ScopedEnv configEnv("XDG_CONFIG_HOME", work.path());  // user-dirs.dirs lives in `work`
    testing::WriteFile(work.path() + "/user-dirs.dirs", c.userDirs);
    if (c.desktopIsAFile) testing::WriteFile(home.path() + "/Desktop", "");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    HeadlessControls controls;
    controls.SetPicture(5, Bytes(std::string("picture")));
    SaveOutcome outcome;
    {
      std::optional<ScopedNoFileGrowth> limit;
      if (c.noFileGrowth) limit.emplace();
      outcome = SavePicture(controls, 5);
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome.kind, c.want);
    EXPECT_EQ(FilesUnder(work.path()), std::vector<std::string>{"user-dirs.dirs"});
    const std::vector<std::string> inHome = FilesUnder(home.path());
    EXPECT_EQ(inHome,
              c.desktopIsAFile ? std::vector<std::string>{"Desktop"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace gallery
