#pragma once

#include <optional>
#include <string_view>

// The charset names pages declare, read the way browsers read them: through the label table of
// the WHATWG Encoding Standard. glibc's iconv reads some names differently (to iconv "GB2312" is
// strict EUC-CN, which refuses every GBK-only character a page so labelled holds), so a label is
// always looked up here first and iconv is given the name of the encoding it stands for.

namespace gallery {

enum class PageDecoder {
  kUtf8,   // the program's own UTF-8 decoder
  kGbk,    // the program's own GBK tables
  kIconv,  // iconv, under iconvName
  kNone,   // an encoding a page cannot usefully be read in ("replacement", "x-user-defined")
};

struct PageEncoding {
  std::string_view name;  // the standard's name: "UTF-8", "GBK", "windows-1252" ...
  PageDecoder decoder;
  const char* iconvName;  // for kIconv
};

// The encoding label names, compared without regard to ASCII letter case after trimming ASCII
// white space; nullopt for a label the standard does not know.
// LookUpCharsetLabel(" GB2312 ")->name is "GBK"; LookUpCharsetLabel("latin1")->name is
// "windows-1252".
[[nodiscard]] std::optional<PageEncoding> LookUpCharsetLabel(std::string_view label);

}  // namespace gallery
