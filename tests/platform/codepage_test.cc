/*
 * Tests the charset conversions between GBK, UTF-8 and UTF-16. It covers round trips of mixed
 * text, bad or unmappable input turned into "?" with the lossy flag set while conversion goes on,
 * an unknown charset name refused without touching the output, and a long input converted whole.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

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

// Each case must still succeed and flag the loss, with one "?" for each bad spot: the cut-short
// three-byte character "\xE4\xB8" becomes a single "?".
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
  // A refused conversion must leave the output as it was.
  EXPECT_FALSE(ConvertCharset("abc", "no-such-charset", "CP936", &out));
  EXPECT_EQ(out, "unchanged");
}

// Each repeat is a two-byte GBK character, which becomes three UTF-8 bytes, plus 'x', so 20000
// repeats give 80000 bytes.
TEST(CodepageTest, LargeInputConvertsWhole) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "\xD6\xD0x";
  const std::string utf8 = GbkToUtf8(big);
  EXPECT_EQ(utf8.size(), 20000u * 4);
  EXPECT_EQ(Utf8ToGbk(utf8), big);
}

}  // namespace
}  // namespace gallery::platform
