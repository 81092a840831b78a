#include "platform/page_to_gbk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/gbk_codec.h"
#include "platform/utf8_decode.h"

namespace gallery::platform {
namespace {

// Pages are converted piece by piece; across every piece boundary the result must be what
// converting the whole page in one go gives, bad bytes and split characters included.
TEST(PageToGbkTest, InPiecesAsInOne) {
  std::mt19937 rng(11);
  const std::string utf8Pieces[] = {
      "<p>", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE4\xB8", "\xFF", "\xC3\xA9", "\x80", " "};
  const std::string gbkPieces[] = {"<p>",      "\xD6\xD0", "\xAA\xA1", "\x81",    "\xFF",
                                   "\x81\x40", "\x80",     " ",        "\x81\x7F"};
  std::string utf8;
  std::string gbk;
  while (utf8.size() < 200'000) utf8 += utf8Pieces[rng() % std::size(utf8Pieces)];
  while (gbk.size() < 200'000) gbk += gbkPieces[rng() % std::size(gbkPieces)];
  EXPECT_EQ(Utf8PageToGbk(utf8), Utf16PageToGbk(DecodeUtf8(utf8)));
  EXPECT_EQ(GbkPageToGbk(gbk), EncodeGbk(DecodeGbk(gbk)));
  // No boundary byte at all: one piece.
  const std::string chinese(100'000, '\xD6');
  EXPECT_EQ(GbkPageToGbk(chinese), chinese);
  EXPECT_EQ(Utf8PageToGbk("\xEF\xBB\xBF"
                          "a\xE4\xB8\xAD"),
            "a\xD6\xD0");
}

// What GBK holds comes out as GBK, byte for byte as before; what it cannot hold comes out as an
// address carries it, one character apart from the next, and never as "?".
TEST(PageToGbkTest, CharactersGbkCannotHoldArePercentEncodedUtf8) {
  struct Case {
    std::u16string page;
    std::string gbk;
  } cases[] = {
      {u"a中文?", "a\xD6\xD0\xCE\xC4?"},
      {u"한국", "%ED%95%9C%EA%B5%AD"},
      {u"서울", "%EC%84%9C%EC%9A%B8"},
      {u"Ελλάδα", "\xA6\xA5\xA6\xCB\xA6\xCB%CE%AC\xA6\xC4\xA6\xC1"},
      {u"x\U0001F600y", "x%F0%9F%98%80y"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},  // a lone surrogate is no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16PageToGbk(c.page), c.gbk);
  }
  EXPECT_EQ(Utf8PageToGbk("\xED\x95\x9C\xFF"), "%ED%95%9C?");
}

}  // namespace
}  // namespace gallery::platform
