/*
 * Table tests for turning text into an integer, a double into text, and a list of values into
 * their bitwise OR. Each row runs under a scoped trace of its name or expected text.
 */
#include "text/library/number_text.h"

#include <gtest/gtest.h>

#include "tests/text/gbk.h"
#include "text/number_text.h"

namespace gallery {
namespace {

using testing::G;

// The rows show ToInteger skipping leading white space (full-width space too), taking one sign and
// ASCII or full-width digits, and wrapping modulo 2^32: 4294967297 is 2^32 + 1, so it gives 1.
TEST(ToIntegerTest, Table) {
  struct Case {
    const char* name;
    Text text;
    int want;
  } cases[] = {
      {"plain", "8080", 8080},
      {"leading space, trailing letters", " 12ab", 12},
      {"no digits", "ab", 0},
      {"empty", "", 0},
      {"full-width digits", G("８０"), 80},
      {"full-width sign and space", G("　－７"), -7},
      {"white space kinds", "\t\n\v\f\r 5", 5},
      {"plus", "+42", 42},
      {"wraps around", "4294967297", 1},
      {"wraps negative", "2147483648", -2147483647 - 1},
      {"sign alone", "-", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToInteger(c.text), c.want);
  }
}

// Output keeps 13 significant digits, so 1/3 shows 13 threes, and exponents carry a sign and three
// digits, as in 1e+013.
TEST(ToTextDoubleTest, Table) {
  struct Case {
    double value;
    const char* want;
  } cases[] = {
      {1.0, "1"},
      {2.0, "2"},
      {1.04, "1.04"},
      {0.04, "0.04"},
      {1.0 / 3.0, "0.3333333333333"},
      {1.5e-5, "1.5e-005"},
      {1e13, "1e+013"},
      {9999999999999.0, "9999999999999"},
      {-2.5, "-2.5"},
      {1e-4, "0.0001"},
      {1.23e100, "1.23e+100"},
      // A whole number shows no ".", one with a fraction that survives 13 digits shows one.
      {50.0 / 25.0 + 1.0, "3"},
      {49.0 / 25.0 + 1.0, "2.96"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(ToText(c.value), Text(c.want));
  }
}

TEST(BitOrTest, OrsEveryValue) {
  EXPECT_EQ(BitOr({1, 2, 8}), 11);
  EXPECT_EQ(BitOr({0x100, 0x100}), 0x100);
  EXPECT_EQ(BitOr({}), 0);
}

}  // namespace
}  // namespace gallery
