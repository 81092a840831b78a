#include "web/url_helpers.h"

#include <gtest/gtest.h>

#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

TEST(QuoteMarkerTest, IsTheFiveGbkBytes) { EXPECT_EQ(QuoteMarker(), Text("#\xD2\xFD\xBA\xC5")); }

TEST(TextBetweenTest, Table) {
  struct Case {
    const char* name;
    Text got;
    Text want;
  } cases[] = {
      {"first occurrences", TextBetween("a<b>c<d>", "<", ">"), "b"},
      {"nothing between", TextBetween("a<>b", "<", ">"), ""},
      {"end only before start", TextBetween("a>b<c", "<", ">"), ""},
      {"no end", TextBetween("x<y", "<", ">"), ""},
      {"no start", TextBetween("xy>", "<", ">"), ""},
      {"start at the very end", TextBetween("xy<", "<", ">"), ""},
      {"quote marker", TextBetween("v=\"42\";", G("v=#引号"), G("#引号")), "42"},
      {"case kept", TextBetween("A=1;", "a=", ";"), ""},
      {"case ignored", TextBetween("A=1;", "a=", ";", {}, true), "1"},
      {"empty end marker", TextBetween("ab;c", "a", ""), ""},
      {"empty start marker", TextBetween("ab;c", "", ";"), "ab"},
      {"set-cookie keeps space", TextBetween("Set-Cookie: sid=7; path=/", "Set-Cookie:", ";"),
       " sid=7"},
      // Only the first start marker counts, even when a later one would be followed by an end.
      {"only first start", TextBetween("<a <b>", "<", ">"), "a <b"},
      {"first start lacks end", TextBetween("[a [b", "[", "]"), ""},
      {"start position", TextBetween("<a><b>", "<", ">", 3), "b"},
      {"start position past end", TextBetween("<a>", "<", ">", 9), ""},
      {"album id",
       TextBetween(G("<li> <a href=\"/gexing/123.html\" title=\"头像\">"), "/gexing/", ".html"),
       "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(HeaderLineValueTest, Table) {
  EXPECT_EQ(HeaderLineValue("User-Agent:  X/1.0 "), Text("X/1.0"));
  EXPECT_EQ(HeaderLineValue("no colon"), Text());
  EXPECT_EQ(HeaderLineValue("Accept: */*\r\nUser-Agent: X"), Text("*/*\r\nUser-Agent: X"));
  EXPECT_EQ(HeaderLineValue("Host: h:80"), Text("h:80"));
  EXPECT_EQ(HeaderLineValue("Empty:"), Text());
}

}  // namespace
}  // namespace gallery
