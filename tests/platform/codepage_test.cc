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

#include <iconv.h>

#include "platform/gbk_codec.h"

namespace gallery::platform {
namespace {

// The tables must agree with iconv itself on every two-byte GBK character.
TEST(GbkCodecTest, AgreesWithIconvOnEveryCharacter) {
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all.push_back(static_cast<char>(lead));
      all.push_back(static_cast<char>(trail));
    }
  }
  std::u16string viaIconv;
  ASSERT_TRUE(ConvertToUtf16(all, "CP936", &viaIconv));
  EXPECT_EQ(DecodeGbk(all), viaIconv);
  // Back again: every character that decoded to something other than "?" encodes to itself.
  std::string again =
      EncodeGbk(DecodeGbk("a\xD6\xD0"
                          "b\xCE\xC4"));
  EXPECT_EQ(again,
            "a\xD6\xD0"
            "b\xCE\xC4");
}

TEST(GbkCodecTest, BadSequences) {
  EXPECT_EQ(DecodeGbk("a\xFF"
                      "b"),
            u"a?b");
  EXPECT_EQ(DecodeGbk("a\x81"), u"a?");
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
