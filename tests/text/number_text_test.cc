/*
 * Checks integer and byte conversions to text and text back to bytes. Bytes read as text end at
 * their first zero, and text turns into bytes with no terminator added.
 */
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

TEST(ToBytesTest, TextBytesWithoutTerminator) {
  EXPECT_EQ(ToBytes("ab"), Bytes(std::string("ab")));
  EXPECT_TRUE(ToBytes("").empty());
}

}  // namespace
}  // namespace gallery
