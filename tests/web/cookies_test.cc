/*
 * Tests MergeCookies and its helpers on cookie texts made of "name=value" pieces joined by "; ".
 * Each table case merges a caller's text with a response's text, and expects the result both
 * returned and written back into the caller's text. The response's pieces come first, a "deleted"
 * value drops that name, and the caller's first piece of a name wins. A separate test shows that
 * the response text loses its spaces.
 */
#include "web/cookies.h"

#include <gtest/gtest.h>

namespace gallery {
namespace {

TEST(MergeCookiesTest, Table) {
  struct Case {
    const char* name;
    Text cookies;
    Text response;
    Text wantCookies;
  } cases[] = {
      {"response wins, then old", "a=1; b=2", "b=3; c=4", "b=3; c=4; a=1"},
      {"deleted by response", "a=1; b=2", "b=deleted", "a=1"},
      {"deleted in caller's text", "x=deleted", "", ""},
      {"new only", "", "s=9", "s=9"},
      {"both empty", "", "", ""},
      {"first of caller's duplicates", "a=1; a=2", "", "a=1"},
      {"exact repeats removed", "", "x=1; x=1", "x=1"},
      {"same name, other values kept", "", "x=1; x=2", "x=1; x=2"},
      {"names are case sensitive", "A=1", "a=2", "a=2; A=1"},
      {"spaces inside values removed", "n=hello world", "", "n=helloworld"},
      {"value holding =", "t=a=b", "t=c", "t=c"},
      {"empty piece survives once", "a=1;;b=2", "", "a=1; ; b=2"},
      {"short piece always kept", "ab", "", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text cookies = c.cookies;
    Text response = c.response;
    const Text result = MergeCookies(cookies, response);
    // The caller's text is changed in place, so it must also equal the expected merge.
    EXPECT_EQ(cookies, c.wantCookies);
    EXPECT_EQ(result, c.wantCookies);
  }
}

TEST(MergeCookiesTest, ResponseLosesItsSpaces) {
  Text cookies = "a=1; b=2";
  Text response = "b=3; c=4";
  MergeCookies(cookies, response);
  EXPECT_EQ(response, Text("b=3;c=4"));
}

TEST(CookieHelpersTest, NamesAndEntries) {
  EXPECT_EQ(CookieName(" sid = 7"), Text("sid"));
  EXPECT_EQ(CookieName("flag"), Text("flag"));
  EXPECT_TRUE(HasCookieName(TextArray({"a=1", "b=2"}), "b"));
  EXPECT_FALSE(HasCookieName(TextArray({"a=1"}), "A"));
  EXPECT_EQ(DistinctEntries("x=1; y=2; x=1", "; "), Text("x=1; y=2"));
  EXPECT_EQ(DistinctEntries("", "; "), Text());
  // The last match is returned: "b" is at 0-based positions 1 and 2, and 2 comes back.
  EXPECT_EQ(EntryIndex(TextArray({"a", "b", "b"}), "b"), 2);
  EXPECT_EQ(EntryIndex(TextArray({"a"}), "z"), -1);
}

}  // namespace
}  // namespace gallery
