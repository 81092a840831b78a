/*
 * Bridges GBK Text and the UTF-8 file system, converting exactly in both directions: a path before
 * it is opened, a user folder's name after it is read.
 */
#include "platform/library/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/file_write.h"
#include "platform/library/codepage.h"
#include "platform/user_dirs.h"

namespace gallery {

bool WriteBytesToFile(const Text& path, std::initializer_list<Bytes> parts) {
  std::string fileName;
  // A lossy conversion would name another file.
  if (path.empty() || !platform::GbkToUtf8Exact(path.view(), &fileName)) return false;
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = true;
  for (const Bytes& part : parts) {
    written = platform::WriteAll(fd, part.view());
    if (!written) break;
  }
  // Reached after any write failure too, so the descriptor is closed; a failed close also fails
  // the call.
  const bool closed = ::close(fd) == 0;
  return written && closed;
}

Text SpecialFolderPath(int kind) {
  const std::string folder = platform::UserFolder(kind);
  std::string gbk;
  if (folder.empty() || !platform::Utf8ToGbkExact(folder, &gbk)) return Text();
  return Text(std::move(gbk));
}

}  // namespace gallery
