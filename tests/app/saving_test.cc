#include "app/saving.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/headless_controls.h"
#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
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
  SavePicture(controls_, 7);
  const auto files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".jpg");
  const std::string stem = files[0].stem().string();
  EXPECT_TRUE(stem == "0" || stem.front() != '0');  // no leading zeros
  EXPECT_LE(std::stoi(stem), 32767);
  EXPECT_EQ(ReadFile(files[0].string()), picture.str());
}

TEST_F(SavingTest, EmptyBoxWritesAnEmptyFile) {
  SavePicture(controls_, 18);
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
  SavePicture(controls_, 2);
  EXPECT_EQ(ReadFile(desktop_ + "/12345.jpg"), "new");
  EXPECT_EQ(ReadFile(desktop_ + "/0.jpg"), "old");
  EXPECT_EQ(ReadFile(desktop_ + "/32767.jpg"), "old");

  // Now every name is taken: nothing is written and nothing replaced.
  SavePicture(controls_, 2);
  EXPECT_EQ(Saved().size(), 32768u);
  int replaced = 0;
  for (int n = 0; n < 32768; ++n) {
    if (n != 12345) replaced += ReadFile(desktop_ + "/" + std::to_string(n) + ".jpg") != "old";
  }
  EXPECT_EQ(replaced, 0);
}

TEST_F(SavingTest, TwoPressesMakeTwoFiles) {
  controls_.SetPicture(3, Bytes(std::string("a")));
  SavePicture(controls_, 3);
  SavePicture(controls_, 3);
  EXPECT_EQ(Saved().size(), 2u);
}

}  // namespace
}  // namespace gallery
