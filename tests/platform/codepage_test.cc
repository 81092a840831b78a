#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gallery::platform {
namespace {

TEST(CodepageTest, GbkRoundTrips) {
  const std::string gbk = "ab\xD6\xD0\xCE\xC4";  // "ab中文"
  EXPECT_EQ(GbkToUtf16(gbk), u"ab中文");
  EXPECT_EQ(Utf16ToGbk(u"ab中文"), gbk);
  EXPECT_EQ(GbkToUtf8(gbk), "ab中文");
  EXPECT_EQ(Utf8ToGbk("ab中文"), gbk);
  EXPECT_EQ(Utf8ToGbk("#引号"), "#\xD2\xFD\xBA\xC5");
}

TEST(CodepageTest, BadInputBecomesQuestionMarksAndGoesOn) {
  struct Case {
    const char* name;
    std::string input;
    const char* from;
    const char* to;
    std::string want;
  } cases[] = {
      {"invalid utf-8 in the middle",
       "a\xFF"
       "b\xE4\xB8\xAD",
       "UTF-8", "CP936", "a?b\xD6\xD0"},
      {"truncated utf-8 at the end", "ab\xE4\xB8", "UTF-8", "CP936", "ab?"},
      {"character gbk cannot hold",
       "a\xF0\x9F\x98\x80"
       "b",
       "UTF-8", "CP936", "a?b"},
      {"lone gbk lead byte", "a\x81", "CP936", "UTF-8", "a?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    bool lossy = false;
    ASSERT_TRUE(ConvertCharset(c.input, c.from, c.to, &out, &lossy));
    EXPECT_EQ(out, c.want);
    EXPECT_TRUE(lossy);
  }
  // An astral character from UTF-16 becomes one "?", not two.
  EXPECT_EQ(Utf16ToGbk(u"a\U0001F600b"), "a?b");
}

TEST(CodepageTest, UnknownCharsetIsRefused) {
  std::string out = "unchanged";
  EXPECT_FALSE(ConvertCharset("abc", "no-such-charset", "CP936", &out));
  EXPECT_EQ(out, "unchanged");
}

TEST(CodepageTest, ExactConversionsRefuseLoss) {
  std::string out;
  EXPECT_TRUE(Utf8ToGbkExact("/home/桌面/", &out));
  EXPECT_FALSE(Utf8ToGbkExact("/home/\xF0\x9F\x98\x80/", &out));
  EXPECT_FALSE(GbkToUtf8Exact("/a\x81", &out));
}

TEST(CodepageTest, LargeInputConvertsWhole) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "\xD6\xD0x";
  const std::string utf8 = GbkToUtf8(big);
  EXPECT_EQ(utf8.size(), 20000u * 4);
  EXPECT_EQ(Utf8ToGbk(utf8), big);
}

}  // namespace
}  // namespace gallery::platform

#include <set>

#include "platform/gbk_codec.h"

namespace gallery::platform {
namespace {

// Every well-formed pair is one character, distinct from every other, and comes back as itself:
// what iconv maps agrees with iconv, and what it leaves unmapped is private use, as on Windows.
TEST(GbkCodecTest, EveryPairIsOneCharacterOfItsOwn) {
  std::set<char16_t> seen;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      SCOPED_TRACE(::testing::PrintToString(pair));
      const std::u16string units = DecodeGbk(pair);
      ASSERT_EQ(units.size(), 1u);
      EXPECT_TRUE(seen.insert(units[0]).second);
      EXPECT_EQ(EncodeGbk(units), pair);
      std::u16string viaIconv;
      ASSERT_TRUE(ConvertToUtf16(pair, "CP936", &viaIconv));
      if (viaIconv.size() == 1 && viaIconv != u"?") {
        EXPECT_EQ(units, viaIconv);
      } else {
        EXPECT_TRUE(units[0] >= 0xE000 && units[0] <= 0xF8FF);
      }
    }
  }
  struct Case {
    const char* name;
    std::string gbk;
    char16_t want;
  } userAreas[] = {
      {"first of AAA1-AFFE", "\xAA\xA1", 0xE000}, {"last of AAA1-AFFE", "\xAF\xFE", 0xE233},
      {"first of F8A1-FEFE", "\xF8\xA1", 0xE234}, {"last of F8A1-FEFE", "\xFE\xFE", 0xE4C5},
      {"first of A140-A7A0", "\xA1\x40", 0xE4C6}, {"last of A140-A7A0", "\xA7\xA0", 0xE765},
  };
  for (const auto& c : userAreas) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeGbk(c.gbk), std::u16string(1, c.want));
  }
}

TEST(GbkCodecTest, BadSequences) {
  EXPECT_EQ(DecodeGbk("a\xFF"
                      "b"),
            u"a?b");
  EXPECT_EQ(DecodeGbk("a\x81"), u"a?");
  EXPECT_EQ(DecodeGbk("a\xFF", u'\xFFFD'), u"a\xFFFD");
  EXPECT_EQ(DecodeGbk("\x81\x7F"), u"?\x7F");
  EXPECT_EQ(EncodeGbk(u"a\xD800"
                      u"b"),
            "a?b");
  EXPECT_EQ(EncodeGbk(u"\U0001F600"), "?");
}

}  // namespace
}  // namespace gallery::platform

#include <random>

#include "platform/utf8_decode.h"

namespace gallery::platform {
namespace {

// The hand-written decoder must give exactly what iconv gives, "?" included, on any bytes.
TEST(Utf8DecodeTest, AgreesWithIconvOnRandomBytes) {
  std::mt19937 rng(7);
  const std::string pieces[] = {"a",    "\xE4\xB8\xAD",    "\xF0\x9F\x98\x80", "\xC3\xA9",
                                "\x80", "\xC0\x80",        "\xED\xA0\x80",     "\xE4\xB8",
                                "\xFF", "\xF4\x90\x80\x80"};
  for (int round = 0; round < 2000; ++round) {
    std::string input;
    for (int k = rng() % 8; k > 0; --k) input += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(::testing::PrintToString(input));
    std::string viaIconv;
    bool iconvLossy = false;
    ASSERT_TRUE(ConvertCharset(input, "UTF-8", "UTF-16LE", &viaIconv, &iconvLossy));
    std::u16string want(viaIconv.size() / 2, u'\0');
    std::memcpy(want.data(), viaIconv.data(), want.size() * 2);
    bool lossy = false;
    EXPECT_EQ(DecodeUtf8(input, &lossy), want);
    EXPECT_EQ(lossy, iconvLossy);
  }
}

}  // namespace
}  // namespace gallery::platform

#include "platform/page_to_gbk.h"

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
  EXPECT_EQ(Utf8PageToGbk(utf8), EncodeGbk(DecodeUtf8(utf8)));
  EXPECT_EQ(GbkPageToGbk(gbk), EncodeGbk(DecodeGbk(gbk)));
  // No boundary byte at all: one piece.
  const std::string chinese(100'000, '\xD6');
  EXPECT_EQ(GbkPageToGbk(chinese), chinese);
  EXPECT_EQ(Utf8PageToGbk("\xEF\xBB\xBF"
                          "a\xE4\xB8\xAD"),
            "a\xD6\xD0");
}

}  // namespace
}  // namespace gallery::platform
