/*
 * Turns album ids into folder and file names, and writes a picture's bytes under the first free
 * copy name without replacing anything. IdAsName converts the id to UTF-8 and works one character
 * at a time: it escapes whatever could act as path syntax, and it stops at a whole character once
 * the byte limit would be passed. SaveAlbumPicture walks the names stem, stem (2) … stem (99). A
 * name holding the same bytes ends the search, and a name holding anything else is skipped. The
 * bytes are written once to a uniquely named part file, which is then published under the first
 * free name; when publishing finds that name taken, the next name is tried.
 */
#include "app/engine/album_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "app/engine/saving.h"
#include "platform/codepage.h"
#include "platform/file_write.h"
#include "platform/part_file.h"

namespace gallery {
namespace {

// Linux's file systems take names of at most 255 bytes (NAME_MAX).
constexpr std::size_t kNameMax = 255;
// A stem leaves room for "-02", " (99)" and the longest extension.
constexpr std::size_t kStemIdMax = kNameMax - 3 - 5 - 5;
// The last copy number tried; when every name up to stem (99) holds other bytes, the save fails.
constexpr int kMostCopies = 99;
// Part files older than this are removed by SweepAlbumFolder.
constexpr std::chrono::hours kStalePartAge{24};
// Every extension PictureExtension gives.
constexpr std::array<std::string_view, 6> kPictureExtensions = {".jpg",  ".png",  ".gif",
                                                                ".webp", ".avif", ".bmp"};

void AppendEscaped(std::string& out, unsigned char byte) {
  char escape[4];
  // Writes "%" and two upper-case hex digits, so escape needs room for three characters and the
  // terminator; 0x2F becomes "%2F".
  std::snprintf(escape, sizeof escape, "%%%02X", byte);
  out += escape;
}

// The id as a file name of at most maxBytes: UTF-8, whole characters, nothing that is a path's
// syntax or a control character.
std::string IdAsName(const Text& albumId, std::size_t maxBytes) {
  const std::string utf8 = platform::GbkToUtf8(albumId.view());
  std::string name;
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t next = at + 1;
    while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::string piece;
    // Only the lead byte is tested: a '/', a control byte, DEL, or a '.' at the very start is
    // escaped, so ".." becomes "%2E." and cannot name the parent folder.
    if (lead == '/' || lead < 0x20 || lead == 0x7F || (at == 0 && lead == '.')) {
      AppendEscaped(piece, lead);
    } else {
      piece.assign(utf8, at, next - at);
    }
    // Stops at the first piece that would not fit, so the name is a prefix of whole pieces; an
    // escape counts as its three bytes.
    if (name.size() + piece.size() > maxBytes) break;
    name += piece;
    at = next;
  }
  return name;
}

// Whether the file at path holds exactly bytes.
bool HoldsBytes(const std::string& path, std::string_view bytes) {
  // With O_NOFOLLOW a symbolic link at path fails to open, so it counts as not holding the bytes
  // instead of being read through.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  // Sizes are compared first, so a file of another length is never read.
  bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::size_t>(info.st_size) == bytes.size();
  std::array<char, 1 << 16> buffer;
  std::size_t offset = 0;
  while (same && offset < bytes.size()) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read error or an early end of file means no match.
    if (got <= 0) {
      same = false;
      break;
    }
    const auto size = static_cast<std::size_t>(got);
    // Also rejects more data than expected, such as a file that grew after fstat.
    same = offset + size <= bytes.size() &&
           bytes.substr(offset, size) == std::string_view(buffer.data(), size);
    offset += size;
  }
  ::close(fd);
  return same;
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat also reports a dangling symbolic link, so such a name counts as taken too.
  return ::lstat(path.c_str(), &info) == 0;
}

// A temporary name no other save has: this process's id and a count, so that what a killed run
// left behind never stands in the way of the next.
std::string UniquePartStem(const std::string& name) {
  // Static and atomic, so concurrent saves in one process get distinct counts: "1004-02.png" in
  // process 4321 becomes "1004-02.png.4321-0", then "1004-02.png.4321-1".
  static std::atomic<unsigned> count{0};
  return name + "." + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

}  // namespace

std::string AlbumFolder(const std::string& base, const Text& albumId) {
  return base + IdAsName(albumId, kNameMax) + "/";
}

std::string AlbumPictureStem(const Text& albumId, BoxNumber box) {
  char number[4];
  std::snprintf(number, sizeof number, "%02d", box.number());
  // The id is cut to kStemIdMax, 255 − 3 − 5 − 5 = 242 bytes, so "-02", " (99)" and a five-byte
  // extension still fit in 255.
  return IdAsName(albumId, kStemIdMax) + "-" + number;
}

std::string SavedAlbumPicture(const std::string& folder, const std::string& stem) {
  // Extensions are tried in the array's order, and the first regular file found wins.
  for (std::string_view extension : kPictureExtensions) {
    std::string path = folder + stem + std::string(extension);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return {};
}

AlbumPictureOutcome SaveAlbumPicture(std::string_view bytes, const std::string& folder,
                                     const std::string& stem) {
  using Kind = AlbumPictureOutcome::Kind;
  // Empty bytes, an empty folder, or a folder that cannot be made all fail, with the folder as
  // path.
  if (bytes.empty() || folder.empty() || !platform::CreateFolders(folder)) {
    return {Kind::kFailed, folder};
  }
  const std::string extension(PictureExtension(bytes));
  platform::PartFile file(folder);
  bool written = false;
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    const std::string name =
        copy == 1 ? stem + extension : stem + " (" + std::to_string(copy) + ")" + extension;
    const std::string path = folder + name;
    // Checked before Exists, so a name already holding these bytes ends the save without writing
    // anything.
    if (HoldsBytes(path, bytes)) return {Kind::kAlreadyThere, path};
    if (Exists(path)) continue;
    // The part file is written at most once, at the first free name, and the same file is reused
    // for every later publish attempt.
    if (!written) {
      if (file.Write(UniquePartStem(name), bytes) != platform::PartResult::kDone) {
        return {Kind::kFailed, folder};
      }
      written = true;
    }
    // Publish gives the part file its name; on kExists the name is checked again for the same
    // bytes, and otherwise the next copy number is tried.
    switch (file.Publish(name)) {
      case platform::PartResult::kDone:
        return {Kind::kSaved, path};
      case platform::PartResult::kExists:  // another save took the name a moment ago
        if (HoldsBytes(path, bytes)) return {Kind::kAlreadyThere, path};
        continue;
      case platform::PartResult::kFailed:
        return {Kind::kFailed, folder};
    }
  }
  return {Kind::kFailed, folder};
}

int SweepAlbumFolder(const std::string& folder) {
  // The predicate returns true for every name, so only the age bound decides what is removed.
  return platform::RemoveStalePartFiles(folder, kStalePartAge,
                                        [](std::string_view) { return true; });
}

}  // namespace gallery
