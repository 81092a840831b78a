#include "web/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

Text PageText(const Bytes& bytes) { return Text(bytes.view()); }

TEST(WideTest, Conversions) {
  EXPECT_EQ(GbkToWide("ab"), Bytes(std::string("a\0b\0\0\0", 6)));
  EXPECT_EQ(GbkToWide("ab", true), Bytes(std::string("a\0b\0", 4)));
  EXPECT_TRUE(GbkToWide("").empty());
  EXPECT_TRUE(GbkToWide("", true).empty());
  EXPECT_EQ(WideToGbk(Bytes(std::string("\x2D\x4E\0\0", 4))), Text("\xD6\xD0"));
  EXPECT_EQ(WideToGbk(Bytes(std::string("a\0b\0\0\0c\0", 8))), Text("ab"));
  EXPECT_EQ(WideToGbk(Bytes(std::string("a\0b", 3))), Text("a"));  // odd byte ignored
  EXPECT_EQ(WideToGbk(Bytes()), Text());
  EXPECT_EQ(WideToGbk(GbkToWide(G("中文abc"))), G("中文abc"));
}

TEST(DecodePageTextTest, Table) {
  const std::string utf8Body = "<p>你好，世界</p>";
  struct Case {
    const char* name;
    std::string body;
    Text want;
  } cases[] = {
      {"utf-8 converted",
       "<meta http-equiv='Content-Type' content='text/html; charset=utf-8' />" + utf8Body,
       G("<meta http-equiv='Content-Type' content='text/html; charset=utf-8' />") +
           G("<p>你好，世界</p>")},
      {"utf-8 with a byte-order mark", "\xEF\xBB\xBF<meta charset=\"UTF-8\">" + utf8Body,
       Text("<meta charset=\"UTF-8\">") + G("<p>你好，世界</p>")},
      {"gb2312 left alone", "<meta charset='gb2312'>\xC4\xE3", "<meta charset='gb2312'>\xC4\xE3"},
      {"upper-case GBK converts harmlessly", "<META CHARSET=GBK>\xC4\xE3\xBA\xC3",
       "<META CHARSET=GBK>\xC4\xE3\xBA\xC3"},
      {"declaration beyond byte 1024", std::string(1100, ' ') + "<meta charset=utf-8>" + utf8Body,
       Text(std::string(1100, ' ') + "<meta charset=utf-8>" + utf8Body)},
      {"line feed inside the tag", "<meta\ncharset=utf-8>" + utf8Body,
       Text("<meta\ncharset=utf-8>" + utf8Body)},
      {"unknown charset", "<meta charset=x-no-such-set>" + utf8Body,
       Text("<meta charset=x-no-such-set>" + utf8Body)},
      {"invalid utf-8 in the middle goes on",
       "<meta charset=utf-8>a\xFF"
       "b" +
           utf8Body,
       Text("<meta charset=utf-8>a?b") + G("<p>你好，世界</p>")},
      {"big5", "<meta charset=big5>\xA4\xA4\xA4\xE5", Text("<meta charset=big5>") + G("中文")},
      {"empty body", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes body(c.body);
    EXPECT_EQ(DecodePageText(body, PageText(body)), c.want);
  }
}

// Album links after a bad byte must survive: the conversion may not stop at the first error.
TEST(DecodePageTextTest, EveryLinkAfterABadByteSurvives) {
  std::string body = "<meta charset=utf-8>\xC0";
  for (int i = 0; i < 1000; ++i) body += "<li> <a href=\"/gexing/" + std::to_string(i) + ".html\">";
  const Bytes bytes(body);
  const Text page = DecodePageText(bytes, PageText(bytes));
  EXPECT_EQ(page.size(), static_cast<int>(body.size()));
  EXPECT_NE(page.view().find("/gexing/999.html"), std::string_view::npos);
}

}  // namespace
}  // namespace gallery
