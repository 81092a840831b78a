/*
 * Tables for the reverse find, lower-casing, and the single-character and blank text builders.
 * They work over GBK bytes, where a two-byte character's trail byte may look like ASCII and must
 * not be treated as one.
 */
#include "text/library/text_ops.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/text/find_case.h"
#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

using testing::FindCase;

// Results are 1-based, and a start admits only occurrences lying wholly before it. In "a.b.c",
// start 4 finds the dot at 2, start 5 the one at 4, and start 1 nothing.
TEST(FindTextReverseTest, Table) {
  const FindCase cases[] = {
      {"last", "a.b.c", ".", {}, false, 4},
      {"before byte 4", "a.b.c", ".", 4, false, 2},
      {"before byte 5", "a.b.c", ".", 5, false, 4},
      {"start 1 is empty region", "a.b.c", ".", 1, false, -1},
      {"start beyond end", "a.b.c", ".", 99, false, 4},
      {"must lie wholly inside", "abcab", "ab", 5, false, 1},
      {"empty sub", "abc", "", {}, false, 1},
      {"case ignored", "X:a:B", "b", {}, true, 5},
      {"overlapping occurrences count", "aaa", "aa", {}, false, 2},
      {"steps over characters", "\xB0\xA1\xB0\xA1", "\xA1\xB0", {}, false, -1},
      {"case ignored keeps second bytes", "\xB0\x41x", "\xB0\x61", {}, true, -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindTextReverse(c.text, c.sub, c.start, c.ignoreCase), c.want);
  }
}

TEST(CaseTest, LowerCase) {
  EXPECT_EQ(ToLowerCase(G("Set-Cookie: ABC中")), G("set-cookie: abc中"));
  // "\x81" "A" is one character whose trail byte looks like "A"; it stays as it is.
  EXPECT_EQ(ToLowerCase("\x81"
                        "AB"),
            Text("\x81"
                 "Ab"));
}

TEST(SmallTextTest, CharAndBlank) {
  EXPECT_EQ(CharFromCode(0), Text());
  EXPECT_EQ(CharFromCode(65), Text("A"));
  // Only the low 8 bits are kept: 0x141 keeps 0x41, which is "A".
  EXPECT_EQ(CharFromCode(0x141), Text("A"));  // the low 8 bits
  EXPECT_EQ(BlankText(3), Text("   "));
  EXPECT_EQ(BlankText(-1), Text());
}

}  // namespace
}  // namespace gallery
