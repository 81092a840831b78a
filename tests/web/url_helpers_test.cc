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

TEST(UrlHostTest, Table) {
  struct Case {
    const char* url;
    bool keepPort;
    const char* want;
  } cases[] = {
      {"HTTP://Pics.Example:8080/A/b", false, "pics.example"},
      {"HTTP://Pics.Example:8080/A/b", true, "pics.example:8080"},
      {"pics.example", false, "pics.example"},
      {"https://h", false, "h"},
      {"http://", false, ""},
      {"", false, ""},
      // A URL without scheme takes the host after the first "http://" anywhere in it.
      {"a.example/r?to=http://b.example/x", false, "b.example"},
      {"http://h.example?x=1", false, "h.example?x=1"},
      {"https://H.example:8443/x", true, "h.example:8443"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url, c.keepPort), Text(c.want));
  }
}

TEST(UrlPortTest, Table) {
  struct Case {
    const char* url;
    int want;
  } cases[] = {
      {"http://h.example/", 80},
      {"https://h.example/", 443},
      {"h.example", 80},
      {"http://h.example:8080/x", 8080},
      {"HTTPS://h.example:8443", 8443},
      {"http://h.example:/x", 0},
      {"http://h.example:8x/", 8},
      {"", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPort(c.url), c.want);
  }
}

TEST(UrlPathTest, Table) {
  struct Case {
    const char* url;
    const char* want;
  } cases[] = {
      {"http://h.example/a/B?c=1#f", "/a/B?c=1#f"},
      {"http://h.example", "/"},
      {"http://h.example:81", "/"},
      {"h.example/x", "/x"},
      {"http://h.example?x=1", "/"},
      // The one-letter host "h" is first found inside "http", so the path starts at "//".
      {"http://h/a", "//h/a"},
      {"HTTP://Pics.Example/Big/A.JPG", "/Big/A.JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPath(c.url), Text(c.want));
  }
}

}  // namespace
}  // namespace gallery
