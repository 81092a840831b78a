/*
 * Checks the matcher's stored pattern, group count and replacement syntax. A search that finds
 * nothing leaves no groups, and a failed compile leaves nothing to replace in.
 */
#include "text/regex_matcher.h"

#include <gtest/gtest.h>

#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

TEST(RegexMatcherTest, PatternAndGroupCount) {
  RegexMatcher fresh;
  EXPECT_EQ(fresh.GetPattern(), Text());
  EXPECT_EQ(fresh.SubMatchCount(), 0);

  RegexMatcher m;
  ASSERT_TRUE(m.Match("(a)|(b)", "b"));
  EXPECT_EQ(m.SubMatchCount(), 2);
  // With the last flag set, "#引号" in the pattern becomes a double quote, as GetPattern then shows.
  ASSERT_TRUE(m.Match(G("src=#引号.*?#引号"), "src=\"a\" src=\"b\"", false, true, true, true));
  EXPECT_EQ(m.GetPattern(), Text("src=\".*?\""));
  ASSERT_TRUE(m.Match("(a)", "b"));
  EXPECT_EQ(m.SubMatchCount(), 0);  // no match, so no groups to count
  EXPECT_FALSE(m.Match("(ab", "ab"));
  EXPECT_EQ(m.Replace("x"), Text());  // a failed Match leaves nothing to replace in
}

// "$n" names a group, "$&" the match, "$`" and "$'" the text before and after it, and "$$" a
// dollar. "$10" takes group 10, while "$11" reads as group 1 followed by "1".
TEST(RegexMatcherTest, ReplaceSyntax) {
  struct Case {
    const char* pattern;
    const char* subject;
    const char* replacement;
    bool global;
    const char* want;
  } cases[] = {
      {"(\\w+)@(\\w+)", "ann@host", "$2 at $1", true, "host at ann"},
      {"b", "abc", "[$&]", true, "a[b]c"},
      {"b", "abc", "[$`|$']", true, "a[a|c]c"},
      {"b", "abc", "$$", true, "a$c"},
      {"o", "foo", "0", false, "f0o"},
      {"(a)", "a", "$2$0$", true, "$2$0$"},  // no such group: stays as written
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "$10$11", true, "ja1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replacement);
    RegexMatcher m;
    ASSERT_TRUE(m.Match(c.pattern, c.subject, false, true, c.global));
    EXPECT_EQ(m.Replace(c.replacement), Text(c.want));
  }
}

}  // namespace
}  // namespace gallery
