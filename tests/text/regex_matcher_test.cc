#include "text/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text/gbk.h"
#include "text/pcre2_search.h"

namespace gallery {
namespace {

using testing::G;

const char kAlbumLink[] = "<li> <a href=\"/gexing/.*?.html\" title=\"";
const char kPictureSrc[] = "src=\".*?\"/>";
const char kCharset[] = "<meta.+?charset=[^\\w]?([-\\w]+)";

std::vector<Text> AllMatches(const Text& pattern, const Text& subject) {
  RegexMatcher m;
  EXPECT_TRUE(m.Match(pattern, subject));
  std::vector<Text> out;
  for (int i = 1; i <= m.MatchCount(); ++i) out.push_back(m.GetMatch(i));
  return out;
}

TEST(RegexMatcherTest, HeaderExample) {
  const Text page = "<img src=\"a.jpg\"/><img src=\"b.jpg\"/>";
  // The example in regex_matcher.h, word for word.
  RegexMatcher m;
  std::vector<Text> tags;
  if (m.Match("src=\".*?\"/>", page)) {
    for (int i = 1; i <= m.MatchCount(); ++i) tags.push_back(m.GetMatch(i));
  }
  EXPECT_EQ(tags, (std::vector<Text>{"src=\"a.jpg\"/>", "src=\"b.jpg\"/>"}));
}

TEST(RegexMatcherTest, ProgramPatternsOverRealisticPages) {
  struct Case {
    const char* name;
    const char* pattern;
    Text subject;
    std::vector<Text> want;
  } cases[] = {
      {"album links with crlf and chinese titles",
       kAlbumLink,
       G("<ul>\r\n<li> <a href=\"/gexing/101.html\" title=\"头像一\">x</a></li>\r\n"
         "<LI> <A HREF=\"/gexing/102.html\" TITLE=\"头像二\">y</a></li>\r\n"),
       {"<li> <a href=\"/gexing/101.html\" title=\"",
        "<LI> <A HREF=\"/gexing/102.html\" TITLE=\""}},
      {"a link split by a line feed is not a match",
       kAlbumLink,
       "<li> <a href=\"/gexing/1\n03.html\" title=\"t\">",
       {}},
      {"a carriage return inside is matched",
       kAlbumLink,
       "<li> <a href=\"/gexing/1\r04.html\" title=\"t\">",
       {"<li> <a href=\"/gexing/1\r04.html\" title=\""}},
      {"picture sources, lazy",
       kPictureSrc,
       G("<img src=\"http://p.example/a.jpg\"/><img alt=\"图\" src=\"http://p.example/b.jpg\"/>\r\n"
         "<IMG SRC=\"http://p.example/c.jpg\"/>"),
       {"src=\"http://p.example/a.jpg\"/>", "src=\"http://p.example/b.jpg\"/>",
        "SRC=\"http://p.example/c.jpg\"/>"}},
      {"a chinese file name is one match",
       kPictureSrc,
       G("src=\"图片.jpg\"/>"),
       {G("src=\"图片.jpg\"/>")}},
      {"nothing to match", kPictureSrc, "<p>no pictures</p>", {}},
      {"\\u escape is a character", "\\u4E2D\\x41", G("a中Ab"), {G("中A")}},
      {"back-reference to a group that took no part is empty", "(x)?b\\1", "abc", {"b"}},
      // A140 is a user-defined character whose second byte looks like "A": one character, never
      // matched by "a".
      {"user-defined pair stays one character",
       "a",
       "\xA1\x41"
       "a",
       {"a"}},
      // An invalid byte is a literal matching an invalid byte (it reads back as "?"), never the
      // quantifier "?".
      {"invalid byte in a pattern is no quantifier",
       "b\xFF",
       "ab\xFF"
       "bb",
       {"b?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllMatches(c.pattern, c.subject), c.want);
  }
}

TEST(RegexMatcherTest, CharsetGroup) {
  struct Case {
    Text head;
    Text want;
  } cases[] = {
      {"<meta charset=\"utf-8\">", "utf-8"},
      {"<META HTTP-EQUIV='Content-Type' CONTENT='text/html; CHARSET=GB2312'>", "GB2312"},
      {"<meta charset='gb2312'>", "gb2312"},
      {"<meta charset=big5>", "big5"},
      {"<meta\ncharset=utf-8>", ""},  // "." does not take a line feed
      {"<meta name=x><meta charset=\"utf-8\">", "utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head.str());
    RegexMatcher m;
    ASSERT_TRUE(m.Match(kCharset, c.head));
    if (c.want.empty()) {
      EXPECT_EQ(m.MatchCount(), 0);
      EXPECT_EQ(m.GetSubMatch(1, 1), Text());
    } else {
      EXPECT_EQ(m.GetSubMatch(1, 1), c.want);
    }
  }
}

TEST(RegexMatcherTest, PositionsCountBytesWhileOffsetsCountCharacters) {
  RegexMatcher m;
  ASSERT_TRUE(m.Match("ab", G("ab中ab")));
  ASSERT_EQ(m.MatchCount(), 2);
  int position = 99;
  EXPECT_EQ(m.GetMatch(2, &position), Text("ab"));
  EXPECT_EQ(position, 4);
  EXPECT_EQ(m.GetMatch(1, &position), Text("ab"));
  EXPECT_EQ(position, 0);
  // Out of range: empty text, position 0 on a non-empty subject.
  EXPECT_EQ(m.GetMatch(3, &position), Text());
  EXPECT_EQ(position, 0);

  ASSERT_TRUE(m.Match(".", G("中x")));
  EXPECT_EQ(m.MatchCount(), 2);
  EXPECT_EQ(m.GetMatch(1), G("中"));

  // The match starts inside the byte grid a plain search from its UTF-16 offset would use; the
  // position is still the match's own byte offset.
  ASSERT_TRUE(m.Match("(b)", G("中中b")));
  EXPECT_EQ(m.GetSubMatch(1, 1, &position), Text("b"));
  EXPECT_EQ(position, 4);
  // Of several equal texts, the position is the one that matched, not an earlier one.
  ASSERT_TRUE(m.Match("a", "aaa"));
  EXPECT_EQ(m.GetMatch(3, &position), Text("a"));
  EXPECT_EQ(position, 2);
  // A user-defined pair (no Unicode character, private use inside) keeps positions exact.
  ASSERT_TRUE(m.Match("b",
                      "\xAA\xA1"
                      "b\xA1\x40"
                      "b"));
  EXPECT_EQ(m.GetMatch(2, &position), Text("b"));
  EXPECT_EQ(position, 5);
  ASSERT_TRUE(m.Match("x", ""));
  EXPECT_EQ(m.GetMatch(1, &position), Text());
  EXPECT_EQ(position, -2);
}

TEST(RegexMatcherTest, GroupsAndOptions) {
  RegexMatcher m;
  ASSERT_TRUE(m.Match("(a)|(b)", "b"));
  EXPECT_EQ(m.GetSubMatch(1, 1), Text());  // took no part
  EXPECT_EQ(m.GetSubMatch(1, 2), Text("b"));
  EXPECT_EQ(m.GetSubMatch(1, 3), Text());

  ASSERT_TRUE(m.Match("A", "aA", true));
  EXPECT_EQ(m.MatchCount(), 1);
  ASSERT_TRUE(m.Match("a", "aA", false, true, false));
  EXPECT_EQ(m.MatchCount(), 1);  // not global: the first only
  ASSERT_TRUE(m.Match("^b", "a\nb", false, false));
  EXPECT_EQ(m.MatchCount(), 0);
  ASSERT_TRUE(m.Match("a$", "a\n", false, false));
  EXPECT_EQ(m.MatchCount(), 0);  // "$" without multiline: only at the very end
  ASSERT_TRUE(m.Match("a$", "a\nb"));
  EXPECT_EQ(m.MatchCount(), 1);
  ASSERT_TRUE(m.Match("a$", "a\rb"));
  EXPECT_EQ(m.MatchCount(), 0);  // the one difference left: a lone CR ends no line
  ASSERT_TRUE(m.Match("^b", "a\nb"));
  EXPECT_EQ(m.MatchCount(), 1);
  ASSERT_TRUE(m.Match("\\w+", G("ab中_9")));
  EXPECT_EQ(m.GetMatch(1), Text("ab"));  // \w is ASCII only
  EXPECT_EQ(m.GetMatch(2), Text("_9"));
  ASSERT_TRUE(m.Match("x*", "ab"));
  EXPECT_EQ(m.MatchCount(), 3);  // empty matches advance one character

  ASSERT_TRUE(m.Match(G("src=#引号.*?#引号"), "src=\"a\" src=\"b\"", false, true, true, true));
  EXPECT_EQ(m.MatchCount(), 2);
  ASSERT_TRUE(m.Match(G("#引号"), "\"", false, true, true, false));
  EXPECT_EQ(m.MatchCount(), 0);
}

TEST(RegexMatcherTest, FailuresGiveEmptyResults) {
  RegexMatcher fresh;
  EXPECT_EQ(fresh.MatchCount(), 0);
  EXPECT_EQ(fresh.GetMatch(1), Text());

  RegexMatcher m;
  ASSERT_TRUE(m.Match("a", "aaa"));
  EXPECT_FALSE(m.Match("(ab", "ab"));  // the second Match replaces the first entirely
  EXPECT_EQ(m.MatchCount(), 0);
  EXPECT_EQ(m.GetMatch(1), Text());
}

// Hostile pages end within about a second, with JIT code or with the interpreter: a line full of
// "src=\"" with no closing "\"/>" (or one whose only closing lies past a line feed), and patterns
// that backtrack without end. JIT code finds the first kind hopeless at once; the interpreter
// would try every start against the rest of the line (33 s for 200,000 units) and stops at its
// step limit instead.
TEST(RegexMatcherTest, HostilePagesFinish) {
  const auto line = [](std::size_t bytes, const char* tail) {
    std::string page;
    while (page.size() < bytes) page += "src=\"a>";
    return page + tail;
  };
  struct Case {
    const char* name;
    const char* pattern;
    std::string subject;
    bool jit;
    bool ran;  // false: stopped at the work limit
  } cases[] = {
      {"long line, JIT", kPictureSrc, line(1 << 20, ""), true, true},
      {"closing past a line feed, JIT", kPictureSrc, line(1 << 20, "\n\"/>"), true, true},
      {"long line, interpreter", kPictureSrc, line(200'000, ""), false, false},
      {"backtracking, JIT", "(a+)+b", std::string(20'000, 'a') + "cb", true, false},
      {"backtracking, interpreter", "(a+)+b", std::string(20'000, 'a') + "cb", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.jit && !HasJit()) continue;  // the interpreter rows cover this system
    const std::u16string subject(c.subject.begin(), c.subject.end());
    const std::string p = c.pattern;
    const std::optional<SearchResult> result = SearchAll(
        std::u16string(p.begin(), p.end()), subject, {.subjectIsValid = true, .allowJit = c.jit});
    ASSERT_EQ(result.has_value(), c.ran);
    if (result) {
      EXPECT_EQ(result->MatchCount(), 0u);
    }
  }
  RegexMatcher m;
  EXPECT_TRUE(m.Match(kPictureSrc, Text(line(1 << 20, ""))));
  EXPECT_EQ(m.MatchCount(), 0);
}

// A search that backtracks without end must stop at the work limit and count as a failed match.
TEST(RegexMatcherTest, RunawaySearchHitsTheWorkLimit) {
  RegexMatcher m;
  EXPECT_FALSE(m.Match("(a+)+b", Text(std::string(5000, 'a') + "cb")));
  EXPECT_EQ(m.MatchCount(), 0);
}

}  // namespace
}  // namespace gallery
