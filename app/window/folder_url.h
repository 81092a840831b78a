#pragma once

#include <QByteArray>
#include <QUrl>
#include <string_view>

namespace gallery {

// The file URL of a folder given as the bytes the file system has for its path. Every byte but
// the URL's unreserved characters and "/" is percent-encoded, so a name that is not UTF-8 (a GBK
// folder name under a UTF-8 locale, say) reaches the file manager byte for byte; a QString of the
// path could not even hold it. FolderUrl("/home/ann/\xb2\xe2") is file:///home/ann/%B2%E2.
[[nodiscard]] inline QUrl FolderUrl(std::string_view folder) {
  const QByteArray path(folder.data(), static_cast<qsizetype>(folder.size()));
  return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

// The folder a file is in, as bytes: its path up to the last "/". FolderOf("/a/b.png") is "/a";
// FolderOf("/b.png") is "/".
[[nodiscard]] inline std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace gallery
