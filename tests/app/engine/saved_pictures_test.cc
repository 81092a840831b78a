/*
 * Tests that SavedPictures finds a saved file for an address and its bytes, even after reopening,
 * only while that file still holds those bytes. They also check that the record and its folder are
 * created owner-only, that a damaged record is set aside for a new one, and that a relative record
 * path is refused.
 */
#include "app/engine/saved_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(SavedPicturesTest, FindsTheSameBytesFromTheSameAddressWhileTheFileStands) {
  testing::ScopedTempDir temp;
  const std::string record = temp.path() + "/state/gallery-browser/saved.db";
  const std::string file = temp.path() + "/12.jpg";
  Write(file, "jpeg bytes");
  {
    auto saved = SavedPictures::Open(record);
    ASSERT_TRUE(saved);
    saved->Record("http://p/1.jpg", "jpeg bytes", file);
  }
  // Another run.
  auto saved = SavedPictures::Open(record);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Find("http://p/1.jpg", "jpeg bytes"), file);
  EXPECT_EQ(saved->Find("http://p/1.jpg", "jpeg bytez"), std::nullopt);  // the site changed it
  EXPECT_EQ(saved->Find("http://p/2.jpg", "jpeg bytes"), std::nullopt);  // another address
  // The record must be 0600 and the folder Open created 0700.
  struct stat info {};
  ASSERT_EQ(stat(record.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((temp.path() + "/state/gallery-browser").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Same address and file, changed content: Find must no longer answer.
  Write(file, "other");  // the user overwrote the file
  EXPECT_EQ(saved->Find("http://p/1.jpg", "jpeg bytes"), std::nullopt);
  std::filesystem::remove(file);
  EXPECT_EQ(saved->Find("http://p/1.jpg", "jpeg bytes"), std::nullopt);
}

TEST(SavedPicturesTest, ADamagedRecordIsBegunAnew) {
  testing::ScopedTempDir temp;
  const std::string record = temp.path() + "/saved.db";
  // These 5000 bytes form no valid record, yet Open must succeed.
  Write(record, std::string(5000, 'x'));
  auto saved = SavedPictures::Open(record);
  ASSERT_TRUE(saved);
  const std::string file = temp.path() + "/1.png";
  Write(file, "png");
  saved->Record("http://p/1.png", "png", file);
  EXPECT_EQ(saved->Find("http://p/1.png", "png"), file);
  EXPECT_TRUE(std::filesystem::exists(record + ".set-aside"));
  EXPECT_FALSE(SavedPictures::Open("relative/saved.db"));
}

}  // namespace
}  // namespace gallery
