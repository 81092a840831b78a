#include "text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

TEST(ToTextTest, IntegersAndBytes) {
  EXPECT_EQ(ToText(25), Text("25"));
  EXPECT_EQ(ToText(-3), Text("-3"));
  EXPECT_EQ(ToText(std::numeric_limits<int>::min()), Text("-2147483648"));
  EXPECT_EQ(ToText(Bytes(std::string("AB\0C", 4))), Text("AB"));
  EXPECT_EQ(ToText(Bytes()), Text());
}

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

TEST(ToBytesTest, TextBytesWithoutTerminator) {
  EXPECT_EQ(ToBytes("ab"), Bytes(std::string("ab")));
  EXPECT_TRUE(ToBytes("").empty());
}

}  // namespace
}  // namespace gallery
