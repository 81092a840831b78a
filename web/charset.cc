#include "web/charset.h"

#include <string>

#include "platform/codepage.h"
#include "platform/page_to_gbk.h"
#include "text/regex_matcher.h"
#include "text/text_ops.h"
#include "web/charset_labels.h"

namespace gallery {

namespace {

// The whole body read in the encoding that label names, as GBK; nullopt when the label names no
// encoding a page can be read in.
std::optional<Text> ConvertPage(const Bytes& pageBytes, const Text& label) {
  std::optional<PageEncoding> encoding = LookUpCharsetLabel(label.view());
  if (!encoding) return std::nullopt;
  // A page that says it is UTF-16 cannot be (its <meta> would not read as text); browsers take
  // such a declaration for UTF-8.
  if (encoding->name == "UTF-16BE" || encoding->name == "UTF-16LE") {
    encoding = LookUpCharsetLabel("utf-8");
  }
  switch (encoding->decoder) {
    case PageDecoder::kUtf8:
      return Text(platform::Utf8PageToGbk(pageBytes.view()));
    case PageDecoder::kGbk:
      return Text(platform::GbkPageToGbk(pageBytes.view()));
    case PageDecoder::kIconv:
      break;
    case PageDecoder::kNone:
      return std::nullopt;
  }
  std::u16string units;
  if (!platform::ConvertToUtf16(pageBytes.view(), encoding->iconvName, &units)) {
    return std::nullopt;
  }
  if (!units.empty() && units.front() == u'\xFEFF') units.erase(0, 1);
  return Text(platform::Utf16PageToGbk(units));
}

}  // namespace

Text DecodePageText(const Bytes& pageBytes, Text pageText) {
  const Text head = TextLeft(pageText, 1024);
  RegexMatcher matcher;
  if (!matcher.Match("<meta.+?charset=[^\\w]?([-\\w]+)", head)) return pageText;
  const Text charset = matcher.GetSubMatch(1, 1);
  if (!charset.empty() && charset != "gbk" && charset != "gb2312") {
    if (std::optional<Text> converted = ConvertPage(pageBytes, charset)) {
      pageText = std::move(*converted);
    }
  }
  return pageText;
}

}  // namespace gallery
