#include "text/files.h"

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_write.h"
#include "platform/user_dirs.h"

namespace gallery {

bool WriteBytesToFile(const Text& path, std::initializer_list<Bytes> parts) {
  if (path.empty()) return false;
  std::string fileName;
  if (!platform::GbkToUtf8Exact(path.view(), &fileName)) return false;
  std::vector<std::string_view> views;
  views.reserve(parts.size());
  for (const Bytes& part : parts) views.push_back(part.view());
  return platform::WriteWholeFile(fileName, views);
}

NewFileResult WriteBytesToNewFile(const Text& path, std::initializer_list<Bytes> parts) {
  std::string fileName;
  if (path.empty() || !platform::GbkToUtf8Exact(path.view(), &fileName)) {
    return NewFileResult::kFailed;
  }
  std::vector<std::string_view> views;
  for (const Bytes& part : parts) views.push_back(part.view());
  switch (platform::CreateNewFile(fileName, views)) {
    case platform::NewFile::kCreated:
      return NewFileResult::kCreated;
    case platform::NewFile::kExists:
      return NewFileResult::kExists;
    case platform::NewFile::kFailed:
      break;
  }
  return NewFileResult::kFailed;
}

Text SpecialFolderPath(int kind) {
  const std::string folder = platform::UserFolder(kind);
  std::string gbk;
  if (folder.empty() || !platform::Utf8ToGbkExact(folder, &gbk)) return Text();
  return Text(std::move(gbk));
}

}  // namespace gallery
