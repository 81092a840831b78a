#include "web/library/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

TEST(WideTest, Conversions) {
  EXPECT_EQ(GbkToWide("ab"), Bytes(std::string("a\0b\0\0\0", 6)));
  EXPECT_EQ(GbkToWide("ab", true), Bytes(std::string("a\0b\0", 4)));
  EXPECT_TRUE(GbkToWide("").empty());
  EXPECT_TRUE(GbkToWide("", true).empty());
  EXPECT_EQ(WideToGbk(Bytes(std::string("\x2D\x4E\0\0", 4))), Text("\xD6\xD0"));
  EXPECT_EQ(WideToGbk(Bytes(std::string("a\0b\0\0\0c\0", 8))), Text("ab"));
  EXPECT_EQ(WideToGbk(Bytes(std::string("a\0b", 3))), Text("a"));  // odd byte ignored
  EXPECT_EQ(WideToGbk(Bytes()), Text());
  EXPECT_EQ(WideToGbk(GbkToWide(G("中文abc"))), G("中文abc"));
}

}  // namespace
}  // namespace gallery
