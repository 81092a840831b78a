#include "app/engine/saving.h"

#include <sys/stat.h>

#include <charconv>
#include <chrono>

#include "app/pictures/picture_format.h"
#include "platform/file_write.h"
#include "platform/part_file.h"
#include "platform/user_dirs.h"
#include "text/random.h"

namespace gallery {
namespace {

// Pictures are saved as the numbers 0 … 32767, every value one draw of RandomNumber can give.
constexpr int kNameCount = 32768;
// A save takes seconds at most; a temporary file this old belongs to none that is under way.
constexpr std::chrono::hours kStalePartAge{24};

std::string FileName(int number, std::string_view extension) {
  return std::to_string(number) + std::string(extension);
}

// A name SavePictureBytes gives: a number from 0 to 32767 without leading zeros, and one of the
// picture extensions.
bool IsSavedName(std::string_view name) {
  for (std::string_view extension : {".jpg", ".png", ".gif", ".webp", ".avif", ".bmp"}) {
    if (!name.ends_with(extension)) continue;
    const std::string_view digits = name.substr(0, name.size() - extension.size());
    if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits.front() == '0') ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    int number = kNameCount;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number < kNameCount;
  }
  return false;
}

}  // namespace

std::string DesktopFolder() { return platform::UserFolder(platform::kFolderDesktop); }

std::string_view PictureExtension(std::string_view content) {
  return FormatExtension(SniffPicture(content));
}

SaveOutcome SavePictureBytes(std::string_view content) {
  if (content.empty()) return {SaveOutcome::Kind::kNothingToSave, {}};
  const std::string folder = DesktopFolder();
  // An empty folder would make the name relative to the working directory: never write there.
  if (folder.empty() || !platform::CreateFolders(folder)) {
    return {SaveOutcome::Kind::kNoFolder, folder};
  }
  SetRandomSeed();
  const int drawn = RandomNumber(0, kNameCount - 1);
  const std::string_view extension = PictureExtension(content);
  platform::PartFile file(folder);
  bool written = false;
  for (int step = 0; step < kNameCount; ++step) {
    const std::string name = FileName((drawn + step) % kNameCount, extension);
    // The content is written once, under the first number whose temporary name is free; each
    // later number only costs a rename attempt.
    if (!written) {
      const platform::PartResult result = file.Write(name, content);
      if (result == platform::PartResult::kExists) continue;
      if (result == platform::PartResult::kFailed) return {SaveOutcome::Kind::kWriteFailed, folder};
      written = true;
    }
    const platform::PartResult result = file.Publish(name);
    if (result == platform::PartResult::kDone) return {SaveOutcome::Kind::kSaved, folder + name};
    if (result == platform::PartResult::kFailed) return {SaveOutcome::Kind::kWriteFailed, folder};
  }
  return {SaveOutcome::Kind::kNoFreeName, folder};
}

SaveOutcome SavePictureAs(std::string_view content, const std::string& path, bool mayReplace) {
  if (content.empty()) return {SaveOutcome::Kind::kNothingToSave, path};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) {
    return {SaveOutcome::Kind::kWriteFailed, path};
  }
  const std::string folder = path.substr(0, slash + 1);
  const std::string name = path.substr(slash + 1);
  platform::PartFile file(folder);
  if (file.Write(name, content) != platform::PartResult::kDone) {
    return {SaveOutcome::Kind::kWriteFailed, path};
  }
  switch (file.Publish(name)) {
    case platform::PartResult::kDone:
      return {SaveOutcome::Kind::kSaved, path};
    case platform::PartResult::kFailed:
      return {SaveOutcome::Kind::kWriteFailed, path};
    case platform::PartResult::kExists:
      break;
  }
  if (!mayReplace) return {SaveOutcome::Kind::kExists, path};
  return file.Replace(name) == platform::PartResult::kDone
             ? SaveOutcome{SaveOutcome::Kind::kSaved, path}
             : SaveOutcome{SaveOutcome::Kind::kWriteFailed, path};
}

bool FileExistedBy(const std::string& path, std::chrono::system_clock::time_point when) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(status.st_ctim.tv_sec) +
          std::chrono::nanoseconds(status.st_ctim.tv_nsec)));
  return changed <= when;
}

int SweepStalePartFiles(const std::string& folder) {
  return platform::RemoveStalePartFiles(folder, kStalePartAge, IsSavedName);
}

}  // namespace gallery
