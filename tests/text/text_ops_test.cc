/*
 * Table tests for the core text operations over GBK bytes: the zero-byte rule of Text, clipping
 * cuts, forward find, replace, split, space trimming, comparison and concatenation. Searches,
 * splits and space handling step through the text one character at a time, with a lead byte
 * carrying the following byte along. A match therefore never starts on a trail byte, while cuts
 * and lengths count raw bytes.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/text/find_case.h"
#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

// Text ends at the first zero byte, so "ab\0cd" holds "ab", and a null pointer gives empty text.
TEST(TextTest, HoldsNoZeroByte) {
  EXPECT_EQ(Text(std::string_view("ab\0cd", 5)), Text("ab"));
  EXPECT_EQ(Text(std::string("x\0y", 3)).size(), 1);
  EXPECT_EQ(Text(), Text(""));
  EXPECT_EQ(Text(static_cast<const char*>(nullptr)), Text());
}

// Counts outside the text are clipped, never an error. TextMid's start is 1-based, so
// TextMid("abcdef", 3, 2) is "cd", and start 0 gives empty text.
TEST(TextCutTest, ClipsInsteadOfFailing) {
  struct Case {
    const char* name;
    Text got;
    Text want;
  } cases[] = {
      {"left longer than text", TextLeft("abc", 5), "abc"},
      {"left zero", TextLeft("abc", 0), ""},
      {"left negative", TextLeft("abc", -2), ""},
      {"right", TextRight("abc", 2), "bc"},
      {"right longer", TextRight("abc", 9), "abc"},
      {"mid", TextMid("abcdef", 3, 2), "cd"},
      {"mid past the end", TextMid("abcdef", 5, 10), "ef"},
      {"mid start zero", TextMid("abcdef", 0, 2), ""},
      {"mid start beyond", TextMid("abcdef", 7, 1), ""},
      {"mid no count", TextMid("abcdef", 2, 0), ""},
      // Cutting counts bytes and may split a two-byte character; that is intended.
      {"left half a character", TextLeft(G("中"), 1), Text("\xD6")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  // Length counts bytes: one two-byte character plus "a" is 3.
  EXPECT_EQ(TextLength(G("中a")), 3);
}

using testing::FindCase;

// Positions are 1-based, and a start of 0 or below counts as 1. An empty sub gives 1 on non-empty
// text, even from start 2, but -1 on empty text or past the end. Ignoring case folds no trail
// byte: B0 61 and B0 41 stay distinct, though a following "A" still matches "a".
TEST(FindTextTest, Table) {
  const FindCase cases[] = {
      {"first", "abcabc", "c", {}, false, 3},
      {"from start 4", "abcabc", "c", 4, false, 6},
      {"start past last", "abcabc", "c", 7, false, -1},
      {"start zero", "abcabc", "c", 0, false, 3},
      {"start negative", "abcabc", "c", -5, false, 3},
      {"empty sub", "abc", "", {}, false, 1},
      {"empty sub empty text", "", "", {}, false, -1},
      {"empty sub beyond end", "abc", "", 9, false, -1},
      {"empty sub with start still 1", "abc", "", 2, false, 1},
      {"case ignored", "Content-Type", "content-type", 1, true, 1},
      {"case kept", "Content-Type", "content-type", 1, false, -1},
      {"steps over a character", G("中ab"), "ab", {}, false, 3},
      {"never inside a character", G("中"), "\xD0", {}, false, -1},
      {"lone lead byte at end", "ab\xD6", "\xD6", {}, false, 3},
      {"sub longer than text", "ab", "abc", {}, false, -1},
      // Starting on a trail byte makes that byte a character start; the grid shifts from there.
      {"start on trail byte",
       "\xD6"
       "ab"
       "\xD6\xD0",
       "ab", 2, false, 2},
      {"start on trail byte shifts grid", "\xB0\xA1\xB0\xA1", "\xA1\xB0", 2, false, 2},
      {"grid skips trail-byte match", "\xB0\xA1\xB0\xA1", "\xA1\xB0", {}, false, -1},
      // A GBK trail byte may look like ASCII: "@" inside 0x81 0x40 is not a match.
      {"ascii-looking trail byte", "\x81@x@", "@", {}, false, 4},
      {"match after long double-byte run", "\x81@\x81@\x81@ab@", "@", {}, false, 9},
      // Ignoring case folds characters, not bytes: B0 41 and B0 61 are two different characters.
      {"case ignored keeps second bytes", "\xB0\x61", "\xB0\x41", {}, true, -1},
      {"case ignored after a character",
       "\xB0\x41"
       "A",
       "\xB0\x41"
       "a",
       {},
       true,
       1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // In B0 A1 B0 A1 the characters from byte 1 are B0A1 and B0A1, so A1 B0 at byte 2 straddles
    // them and gives -1. Starting at byte 2 makes that A1 a character start, and the match is
    // found at 2.
    EXPECT_EQ(FindText(c.text, c.sub, c.start, c.ignoreCase), c.want);
  }
}

// The arguments after the replacement are start, count and case-kept. An empty replacement
// deletes. A count of 0 replaces nothing, while a negative count sets no limit. Scanning resumes
// after each replacement, so "aaaa" with "aa" to "a" gives "aa".
TEST(ReplaceSubtextTest, Table) {
  struct Case {
    const char* name;
    Text got;
    Text want;
  } cases[] = {
      {"case ignored", ReplaceSubtext("aXbxc", "x", "-", {}, {}, false), "a-b-c"},
      {"case kept", ReplaceSubtext("aXbxc", "x", "-", {}, {}, true), "aXb-c"},
      {"no overlap, no rescan", ReplaceSubtext("aaaa", "aa", "a", {}, {}, true), "aa"},
      {"replacement holds sub", ReplaceSubtext("ab", "a", "aa", {}, {}, true), "aab"},
      {"delete",
       ReplaceSubtext(ReplaceSubtext("src=\"x.jpg\"/>", "src=\"", {}, {}, {}, true), "\"/>", {}, {},
                      {}, true),
       "x.jpg"},
      {"from start", ReplaceSubtext("a.b.c", ".", "", 3, {}, true), "a.bc"},
      {"count limit", ReplaceSubtext("a.b.c.d", ".", "-", {}, 2, true), "a-b-c.d"},
      {"count zero", ReplaceSubtext("a.b", ".", "-", {}, 0, true), "a.b"},
      {"count negative is no limit", ReplaceSubtext("a.b.c", ".", "-", {}, -1, true), "a-b-c"},
      {"start beyond end", ReplaceSubtext("abc", "c", "x", 4, {}, true), "abc"},
      {"empty sub", ReplaceSubtext("abc", "", "x", {}, {}, true), "abc"},
      {"empty text", ReplaceSubtext("", "a", "x", {}, {}, true), ""},
      {"double-byte grid", ReplaceSubtext("\xB0\xA1\xB0\xA1", "\xA1\xB0", "!", {}, {}, true),
       "\xB0\xA1\xB0\xA1"},
      {"chinese", ReplaceSubtext(G("中文，中文"), G("中"), G("英"), {}, {}, true), G("英文，英文")},
      {"case ignored keeps second bytes",
       ReplaceSubtext("\xB0\x61"
                      "A\xB0\x41",
                      "\xB0\x41", "-", {}, {}, false),
       "\xB0\x61"
       "A-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// Unwraps a TextArray so rows compare against plain vectors.
std::vector<Text> Pieces(const TextArray& array) { return array.items(); }

// The default separator is a comma. Leading and inner separators make empty pieces, but a trailing
// one adds none. The third argument caps the piece count, and an empty separator keeps the whole
// text as one piece.
TEST(SplitTextTest, Table) {
  struct Case {
    const char* name;
    TextArray got;
    std::vector<Text> want;
  } cases[] = {
      {"inner empty piece", SplitText("a,,b"), {"a", "", "b"}},
      {"leading separator", SplitText(",a"), {"", "a"}},
      {"trailing separator makes no piece", SplitText("a,"), {"a"}},
      {"no separator", SplitText("abc"), {"abc"}},
      {"crlf", SplitText("a\r\nb\r\n", Text("\r\n")), {"a", "b"}},
      {"empty text", SplitText("", Text("\r\n")), {}},
      {"empty separator", SplitText("ab", Text("")), {"ab"}},
      {"max count stops early", SplitText("a,b,c", {}, 2), {"a", "b"}},
      {"max count zero", SplitText("a,b", {}, 0), {}},
      {"max count one takes first piece", SplitText("a,b", {}, 1), {"a"}},
      {"separator inside a character is no separator", SplitText("\xB0,x", Text(",")), {"\xB0,x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pieces(c.got), c.want);
  }
  // With two pieces, indexes 0 and 3 both lie outside and give empty text.
  EXPECT_EQ(SplitText("a,b").At(3), Text());
  EXPECT_EQ(SplitText("a,b").At(0), Text());
}

// Spaces here are the ASCII and full-width ones, and a lone lead byte at the end goes with them. A
// space that serves as a trail byte, as in A1 20, stays.
TEST(SpaceTest, TrimAndRemove) {
  struct Case {
    const char* name;
    Text got;
    Text want;
  } cases[] = {
      // A tab is not a space, so it stops the trailing run.
      {"trim full-width and tab", TrimBothEnds(G("　 a b \t")), "a b \t"},
      {"trim both", TrimBothEnds(G(" 中 ")), G("中")},
      {"trim all spaces", TrimBothEnds(G("　 ")), ""},
      {"trim drops a partnerless lead byte", TrimBothEnds("ab \xD6"), "ab"},
      {"trim keeps inner full-width space", TrimBothEnds(G("a　b")), G("a　b")},
      {"remove", RemoveAllSpaces(G("a b　c")), "abc"},
      {"remove drops partnerless lead", RemoveAllSpaces("a b\xD6"), "ab"},
      // A1 followed by a space is one character, so that space is not removed.
      {"remove steps by characters", RemoveAllSpaces("\xB0\xA1\xA1 x"), "\xB0\xA1\xA1 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// The flag keeps case. Without it only character starts fold, never a trail byte, so B0 41 sorts
// before B0 61. Bytes compare unsigned, so D6 sorts after "a".
TEST(CaseTest, Compare) {
  EXPECT_EQ(CompareText("abc", "ABC", false), 0);
  EXPECT_GT(CompareText("abc", "ABC", true), 0);
  EXPECT_LT(CompareText("ab", "abc", true), 0);
  EXPECT_GT(CompareText("\xD6", "a", true), 0);  // bytes compare unsigned
  EXPECT_EQ(CompareText("", "", true), 0);
  EXPECT_LT(CompareText("\xB0\x41", "\xB0\x61", false), 0);  // second bytes are not folded
  EXPECT_EQ(CompareText("\xB0\x41"
                        "A",
                        "\xB0\x41"
                        "a",
                        false),
            0);
}

// Empty operands add nothing, for Text and Bytes alike.
TEST(ConcatenationTest, EmptyOperandsAddNothing) {
  EXPECT_EQ(Text("a") + Text() + Text("b"), Text("ab"));
  EXPECT_EQ(Bytes(std::string("ab")) + Bytes() + Bytes(std::string("c")),
            Bytes(std::string("abc")));
}

}  // namespace
}  // namespace gallery
