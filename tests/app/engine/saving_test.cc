#include "app/engine/saving.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "tests/app/engine/scoped_no_file_growth.h"
#include "tests/scoped_temp_dir.h"
#include "tools/headless_controls.h"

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
  const SaveOutcome outcome = SavePictureBytes(controls_.GetPicture(7));
  const auto files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(outcome.kind, SaveOutcome::Kind::kSaved);
  EXPECT_EQ(std::filesystem::path(outcome.path), files[0]);
  EXPECT_EQ(files[0].extension(), ".jpg");
  const std::string stem = files[0].stem().string();
  EXPECT_TRUE(stem == "0" || stem.front() != '0');  // no leading zeros
  EXPECT_LE(std::stoi(stem), 32767);
  EXPECT_EQ(ReadFile(files[0].string()), picture.str());
}

// A box without a picture has nothing to save: an empty file would only look like a broken
// picture on the desktop.
TEST_F(SavingTest, EmptyBoxSavesNothing) {
  const SaveOutcome outcome = SavePictureBytes(controls_.GetPicture(18));
  EXPECT_EQ(outcome.kind, SaveOutcome::Kind::kNothingToSave);
  EXPECT_EQ(outcome.path, "");
  EXPECT_TRUE(Saved().empty());
}

// The name's extension says what the bytes are, so that the desktop opens a PNG or GIF as one.
TEST_F(SavingTest, ExtensionComesFromTheBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* extension;
  } cases[] = {
      {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), ".png"},
      {"GIF87a", "GIF87a\x01\x00", ".gif"},
      {"GIF89a", "GIF89a\x01\x00", ".gif"},
      {"JPEG", "\xFF\xD8\xFF\xE0", ".jpg"},
      {"WebP", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), ".webp"},
      {"AVIF", std::string("\0\0\0\034ftypavif\0\0\0\0avifmif1miaf", 28), ".avif"},
      {"BMP", std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), ".bmp"},
      {"HEIC, not shown", std::string("\0\0\0\030ftypheic\0\0\0\0mif1heic", 24), ".jpg"},
      {"PNG signature cut short", "\x89PNG\r\n", ".jpg"},
      {"GIF of no known version", "GIF88a", ".jpg"},
      {"signature not at the start", " GIF89a", ".jpg"},
      {"an error page", "<html>404</html>", ".jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureExtension(Bytes(c.bytes)), c.extension);
    const SaveOutcome outcome = SavePictureBytes(Bytes(c.bytes));
    ASSERT_EQ(outcome.kind, SaveOutcome::Kind::kSaved);
    EXPECT_EQ(std::filesystem::path(outcome.path).extension(), c.extension);
    EXPECT_EQ(ReadFile(outcome.path), c.bytes);
  }
}

// Every name but one is taken: the press must find that one, and replace nothing.
TEST_F(SavingTest, TakesTheNextFreeNameAndReplacesNothing) {
  for (int n = 0; n < 32768; ++n) {
    if (n != 12345) testing::WriteFile(desktop_ + "/" + std::to_string(n) + ".jpg", "old");
  }
  controls_.SetPicture(2, Bytes(std::string("new")));
  EXPECT_EQ(SavePictureBytes(controls_.GetPicture(2)).kind, SaveOutcome::Kind::kSaved);
  EXPECT_EQ(ReadFile(desktop_ + "/12345.jpg"), "new");
  EXPECT_EQ(ReadFile(desktop_ + "/0.jpg"), "old");
  EXPECT_EQ(ReadFile(desktop_ + "/32767.jpg"), "old");

  // Now every name is taken: nothing is written and nothing replaced.
  EXPECT_EQ(SavePictureBytes(controls_.GetPicture(2)).kind, SaveOutcome::Kind::kNoFreeName);
  EXPECT_EQ(Saved().size(), 32768u);
  int replaced = 0;
  for (int n = 0; n < 32768; ++n) {
    if (n != 12345) replaced += ReadFile(desktop_ + "/" + std::to_string(n) + ".jpg") != "old";
  }
  EXPECT_EQ(replaced, 0);
}

TEST_F(SavingTest, TwoPressesMakeTwoFiles) {
  controls_.SetPicture(3, Bytes(std::string("a")));
  EXPECT_EQ(SavePictureBytes(controls_.GetPicture(3)).kind, SaveOutcome::Kind::kSaved);
  EXPECT_EQ(SavePictureBytes(controls_.GetPicture(3)).kind, SaveOutcome::Kind::kSaved);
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
    EXPECT_EQ(SavePictureBytes(controls.GetPicture(5)).kind, SaveOutcome::Kind::kSaved);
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
      outcome = SavePictureBytes(controls.GetPicture(5));
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(outcome.kind, c.want);
    EXPECT_EQ(FilesUnder(work.path()), std::vector<std::string>{"user-dirs.dirs"});
    const std::vector<std::string> inHome = FilesUnder(home.path());
    EXPECT_EQ(inHome,
              c.desktopIsAFile ? std::vector<std::string>{"Desktop"} : std::vector<std::string>{});
  }
}

// The desktop folder has the name the user's language gives it, or any name the user chose: all
// of them take pictures, GBK or not, UTF-8 or not.
TEST(SavingFolderTest, AnyDesktopFolderTheSystemCanName) {
  const std::string cases[] = {
      "바탕화면",             // Korean
      "Επιφάνεια εργασίας",   // Greek
      "Área de Trabalho",     // Portuguese
      "📁 Desk",               // outside the Basic Multilingual Plane
      "Desk\xFF\xFEtop\xC3",  // not valid UTF-8
      "桌面",                 // Chinese
      "my  desk top ",        // spaces, two in a row and one at the end
  };
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    ScopedTempDir home;
    ScopedEnv homeEnv("HOME", home.path());
    ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + "/config");
    std::filesystem::create_directories(home.path() + "/config");
    testing::WriteFile(home.path() + "/config/user-dirs.dirs",
                       "XDG_DESKTOP_DIR=\"$HOME/" + name + "\"\n");
    const std::string folder = home.path() + "/" + name + "/";
    EXPECT_EQ(DesktopFolder(), folder);
    const Bytes picture(std::string("\xFF\xD8 picture"));
    const SaveOutcome outcome = SavePictureBytes(picture);
    ASSERT_EQ(outcome.kind, SaveOutcome::Kind::kSaved);
    EXPECT_EQ(outcome.path.substr(0, folder.size()), folder);
    EXPECT_EQ(ReadFile(outcome.path), picture.str());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{outcome.path.substr(folder.size())});
  }
}

// Bytes that differ all along, so that a file cut anywhere cannot pass for the whole one.
std::string LargePicture(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 1;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
  return bytes;
}

bool IsPartName(const std::string& name) { return name.front() == '.' && name.ends_with(".part"); }

// A kill in the middle of a save (the program ended, a crash; a power loss does the same to what
// is not yet on disk) leaves under a picture's name either nothing or the whole picture. A child
// process saves one large picture after another and is killed while a save is under way, at a
// different moment each round.
TEST(SavingKillTest, KilledSavesLeavePicturesWholeOrAbsent) {
  ScopedTempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + "/config");
  const std::string desktop = home.path() + "/Desktop";
  std::filesystem::create_directories(desktop);
  const Bytes picture(LargePicture(16u << 20));
  int cutShort = 0;
  int whole = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) (void)SavePictureBytes(picture);
    }
    // Whether a save is under way (a temporary file) and whether one has finished (a final name).
    const auto seen = [&desktop] {
      std::pair<bool, bool> partAndFinal{false, false};
      for (const auto& e : std::filesystem::directory_iterator(desktop)) {
        (IsPartName(e.path().filename().string()) ? partAndFinal.first : partAndFinal.second) =
            true;
      }
      return partAndFinal;
    };
    // Rounds 2, 5, 8 and 11 wait for a save to finish and the next to begin, so that finished
    // saves are checked however slow the disk is.
    const bool afterOneSaved = round % 3 == 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto [part, done] = seen();
      if (part && (done || !afterOneSaved)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Rounds 0, 3, 6, ... kill at once; the others let the save (and maybe the next) go on a bit.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 3 * 7 * round));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (const auto& e : std::filesystem::directory_iterator(desktop)) {
      const std::string name = e.path().filename().string();
      if (IsPartName(name)) {
        ++cutShort;
      } else {
        const std::string bytes = ReadFile(e.path().string());
        EXPECT_EQ(bytes.size(), picture.size()) << name;
        EXPECT_TRUE(bytes == picture.str()) << name;
        ++whole;
      }
      std::filesystem::remove(e.path());
    }
  }
  // The kills did land in the middle of saves, and some saves did finish.
  EXPECT_GT(cutShort, 0);
  EXPECT_GT(whole, 0);
}

// Temporary files of saves cut short go at the next start once they are a day old; nothing else
// in the folder is touched, however old.
// "另存为…": a new file is written; an existing one is replaced only when the user agreed; what
// cannot be written leaves nothing, and no temporary file stays behind in any case.
TEST(SavePictureAsTest, WritesWhereToldAndReplacesOnlyWhenAllowed) {
  // The longest names a folder takes (255 bytes), whose temporary names would be longer.
  const std::string longest = std::string(248, 'b') + "-03.png";
  std::string longestChinese;
  while (longestChinese.size() + 3 <= 248) longestChinese += "相";
  longestChinese += std::string(248 - longestChinese.size(), 'b') + "-03.png";
  struct Case {
    const char* name;
    const char* existing;  // the file's content before, or null for none
    bool mayReplace;
    std::string target;  // relative to the folder
    SaveOutcome::Kind want;
    const char* after;  // the file's content after, or null for none
  } cases[] = {
      {"new file", nullptr, false, "a-03.png", SaveOutcome::Kind::kSaved, "new"},
      {"existing, replace agreed", "old", true, "a-03.png", SaveOutcome::Kind::kSaved, "new"},
      {"existing, not agreed", "old", false, "a-03.png", SaveOutcome::Kind::kExists, "old"},
      {"missing folder", nullptr, true, "missing/a-03.png", SaveOutcome::Kind::kWriteFailed,
       nullptr},
      {"longest name", nullptr, false, longest, SaveOutcome::Kind::kSaved, "new"},
      {"longest name, replaced", "old", true, longest, SaveOutcome::Kind::kSaved, "new"},
      {"longest Chinese name", nullptr, false, longestChinese, SaveOutcome::Kind::kSaved, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir folder;
    const std::string path = folder.path() + "/" + c.target;
    if (c.existing) testing::WriteFile(path, c.existing);
    const SaveOutcome outcome = SavePictureAs(Bytes(std::string("new")), path, c.mayReplace);
    EXPECT_EQ(outcome.kind, c.want);
    EXPECT_EQ(outcome.path, path);
    EXPECT_EQ(std::filesystem::exists(path), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(ReadFile(path), c.after);
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
      names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, c.after ? std::vector<std::string>{c.target} : std::vector<std::string>{});
  }
  EXPECT_EQ(SavePictureAs(Bytes(), "/tmp/x.png", true).kind, SaveOutcome::Kind::kNothingToSave);
}

// A save-as replaces only what stood there when the dialog answered: a file that came later is
// no file the user agreed to replace.
TEST(SavePictureAsTest, FileExistedByTellsEarlierFilesFromLaterOnes) {
  const testing::ScopedTempDir folder;
  const std::string file = folder.path() + "/a.png";
  const auto now = std::chrono::system_clock::now();
  EXPECT_FALSE(FileExistedBy(file, now));  // missing
  ASSERT_EQ(SavePictureAs(Bytes(std::string("a")), file, false).kind, SaveOutcome::Kind::kSaved);
  EXPECT_TRUE(FileExistedBy(file, std::chrono::system_clock::now()));
  // Made after a dialog that answered a minute ago.
  EXPECT_FALSE(FileExistedBy(file, now - std::chrono::minutes(1)));
}

TEST(SavingFolderTest, SweepRemovesOnlyStaleTemporaryFilesOfSaves) {
  ScopedTempDir desktop;
  const auto put = [&desktop](const std::string& name, int hoursOld) {
    const std::string path = desktop.path() + "/" + name;
    testing::WriteFile(path, "part");
    const timespec when{time(nullptr) - hoursOld * 3600, 0};
    const timespec times[2] = {when, when};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  put(".123.jpg.part", 25);
  put(".0.png.part", 24 * 30);
  put(".32767.gif.part", 48);
  put(".7.webp.part", 48);
  put(".8.avif.part", 48);
  put(".9.bmp.part", 48);
  put(".456.jpg.part", 1);      // a save that may still be under way
  put(".32768.jpg.part", 48);   // not a number a save draws
  put(".0123.jpg.part", 48);    // nor written so
  put(".report.pdf.part", 48);  // another program's
  put("Firefox.jpg.part", 48);
  put("123.jpg", 48);  // a saved picture
  put("..jpg.part", 48);
  std::filesystem::create_directories(desktop.path() + "/.7.jpg.part");  // a folder
  EXPECT_EQ(SweepStalePartFiles(desktop.path()), 6);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(desktop.path())) {
    left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"..jpg.part", ".0123.jpg.part", ".32768.jpg.part",
                                            ".456.jpg.part", ".7.jpg.part", ".report.pdf.part",
                                            "123.jpg", "Firefox.jpg.part"}));
  EXPECT_EQ(SweepStalePartFiles(desktop.path() + "/missing"), 0);
}

}  // namespace
}  // namespace gallery
