// A whole album's files: one folder per album whatever its id holds, each picture whole under its
// box's name, never written twice, and never lost to what a killed run left behind.

#include "app/engine/album_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/scoped_temp_dir.h"

namespace gallery {
namespace {

using Kind = AlbumPictureOutcome::Kind;
using testing::ReadFile;
using testing::ScopedTempDir;

const BoxNumber kBox2 = BoxNumber::AtSlot(0);

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(AlbumFilesTest, FolderAndStemNames) {
  const struct {
    Text id;
    std::string folder, stem;
  } cases[] = {
      {"1004", "/d/1004/", "1004-02"},
      {"..", "/d/%2E./", "%2E.-02"},  // can neither leave the base nor hide
      {"a/b", "/d/a%2Fb/", "a%2Fb-02"},
      {".hidden", "/d/%2Ehidden/", "%2Ehidden-02"},
      {"a\x01"
       "b",
       "/d/a%01b/", "a%01b-02"},
      {"\xd6\xd0", "/d/\xe4\xb8\xad/", "\xe4\xb8\xad-02"},  // GBK 中, in UTF-8 on disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(AlbumFolder("/d/", c.id), c.folder);
    EXPECT_EQ(AlbumPictureStem(c.id, kBox2), c.stem);
  }
  EXPECT_EQ(AlbumPictureStem("7", BoxNumber::AtSlot(16)), "7-18");
  // A long id is cut whole characters at a time, so that the names still fit a file system.
  std::string longId;
  for (int i = 0; i < 200; ++i) longId += "\xd6\xd0";  // 600 bytes of UTF-8
  const std::string folder = AlbumFolder("/", Text(longId));
  EXPECT_LE(folder.size() - 2, 255u);
  EXPECT_EQ((folder.size() - 2) % 3, 0u);
  EXPECT_LE(AlbumPictureStem(Text(longId), kBox2).size() + 5 + 5, 255u);
}

TEST(AlbumFilesTest, SavedOnceWholeAndNeverOverOtherBytes) {
  const ScopedTempDir dir;
  const std::string folder = AlbumFolder(dir.path() + "/", "1004");
  const Bytes png(std::string("\x89PNG\r\n\x1a\nfirst", 13));
  const Bytes changed(std::string("\x89PNG\r\n\x1a\nsecond", 14));

  const AlbumPictureOutcome first = SaveAlbumPicture(png.view(), folder, "1004-02");
  EXPECT_EQ(first.kind, Kind::kSaved);
  EXPECT_EQ(first.path, folder + "1004-02.png");
  EXPECT_EQ(ReadFile(first.path), png.str());
  EXPECT_EQ(SavedAlbumPicture(folder, "1004-02"), first.path);
  EXPECT_EQ(SavedAlbumPicture(folder, "1004-03"), "");

  // The same bytes again: nothing written. Other bytes: the first file stays, the new takes (2).
  EXPECT_EQ(SaveAlbumPicture(png.view(), folder, "1004-02").kind, Kind::kAlreadyThere);
  const AlbumPictureOutcome second = SaveAlbumPicture(changed.view(), folder, "1004-02");
  EXPECT_EQ(second.kind, Kind::kSaved);
  EXPECT_EQ(second.path, folder + "1004-02 (2).png");
  EXPECT_EQ(ReadFile(first.path), png.str());
  EXPECT_EQ(SaveAlbumPicture(changed.view(), folder, "1004-02").kind, Kind::kAlreadyThere);
  EXPECT_EQ(Names(folder), (std::set<std::string>{"1004-02.png", "1004-02 (2).png"}));
}

TEST(AlbumFilesTest, WhatAKilledRunLeftNeverBlocksTheNext) {
  const ScopedTempDir dir;
  const std::string folder = dir.path() + "/1004/";
  std::filesystem::create_directories(folder);
  const Bytes jpeg(std::string("\xFF\xD8\xFFjpeg", 7));
  // Hidden part files of a save cut short, under the names an earlier process would use.
  for (int n = 0; n < 3; ++n) {
    testing::WriteFile(folder + ".1004-02.jpg.1-" + std::to_string(n) + ".x.part", "cut");
  }
  const AlbumPictureOutcome saved = SaveAlbumPicture(jpeg.view(), folder, "1004-02");
  EXPECT_EQ(saved.kind, Kind::kSaved);
  EXPECT_EQ(ReadFile(folder + "1004-02.jpg"), jpeg.str());
  // A file under a final name of another kind (a folder, a link) is not taken for the picture.
  std::filesystem::create_directories(folder + "1004-03.jpg");
  EXPECT_EQ(SavedAlbumPicture(folder, "1004-03"), "");
  EXPECT_EQ(SaveAlbumPicture(jpeg.view(), folder, "1004-03").path, folder + "1004-03 (2).jpg");
}

TEST(AlbumFilesTest, AFolderThatCannotBeMadeFails) {
  const ScopedTempDir dir;
  testing::WriteFile(dir.path() + "/file", "not a folder");
  const AlbumPictureOutcome outcome = SaveAlbumPicture("x", dir.path() + "/file/1/", "1-02");
  EXPECT_EQ(outcome.kind, Kind::kFailed);
  EXPECT_EQ(outcome.path, dir.path() + "/file/1/");
}

}  // namespace
}  // namespace gallery
