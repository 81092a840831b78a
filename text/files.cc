/*
 * Turns GBK Text paths into UTF-8 names and passes them to the platform's file, folder and
 * user-folder calls. The conversion always runs first, and a failed conversion returns before any
 * file system call. SpecialFolderPath runs the other way, turning a UTF-8 folder into GBK.
 */
#include "text/files.h"

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_write.h"
#include "platform/user_dirs.h"

namespace gallery {
namespace {

// The UTF-8 file name for a GBK path; false when the path is empty or GBK does not convert
// exactly (a lossy name would be another file's).
bool FileName(const Text& path, std::string* fileName) {
  return !path.empty() && platform::GbkToUtf8Exact(path.view(), fileName);
}

// The views point into the Bytes of the initializer list, so they are valid only during the call
// that received parts.
std::vector<std::string_view> Views(std::initializer_list<Bytes> parts) {
  std::vector<std::string_view> views;
  views.reserve(parts.size());
  for (const Bytes& part : parts) views.push_back(part.view());
  return views;
}

}  // namespace

bool WriteBytesToFile(const Text& path, std::initializer_list<Bytes> parts) {
  std::string fileName;
  // && stops early, so an empty or unconvertible path never reaches the file system.
  return FileName(path, &fileName) && platform::WriteWholeFile(fileName, Views(parts));
}

NewFileResult WriteBytesToNewFile(const Text& path, std::initializer_list<Bytes> parts) {
  std::string fileName;
  if (!FileName(path, &fileName)) return NewFileResult::kFailed;
  // Each platform result is mapped. kFailed and any value outside the three named ones reach the
  // kFailed return after the switch.
  switch (platform::CreateNewFile(fileName, Views(parts))) {
    case platform::NewFile::kCreated:
      return NewFileResult::kCreated;
    case platform::NewFile::kExists:
      return NewFileResult::kExists;
    case platform::NewFile::kFailed:
      break;
  }
  return NewFileResult::kFailed;
}

bool CreateFolderPath(const Text& path) {
  std::string folderName;
  return FileName(path, &folderName) && platform::CreateFolders(folderName);
}

Text SpecialFolderPath(int kind) {
  const std::string folder = platform::UserFolder(kind);
  std::string gbk;
  // An empty folder, such as one with no counterpart, and a name GBK cannot hold both give the
  // empty Text rather than a partial path.
  if (folder.empty() || !platform::Utf8ToGbkExact(folder, &gbk)) return Text();
  return Text(std::move(gbk));
}

}  // namespace gallery
