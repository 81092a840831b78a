/*
 * Checks that the exact conversions report failure, instead of substituting, when a character has
 * no GBK form or the GBK is cut short.
 */
#include "platform/library/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace gallery::platform {
namespace {

TEST(CodepageTest, ExactConversionsRefuseLoss) {
  std::string out;
  EXPECT_TRUE(Utf8ToGbkExact("/home/桌面/", &out));
  EXPECT_FALSE(Utf8ToGbkExact("/home/\xF0\x9F\x98\x80/", &out));
  EXPECT_FALSE(GbkToUtf8Exact("/a\x81", &out));
}

}  // namespace
}  // namespace gallery::platform
