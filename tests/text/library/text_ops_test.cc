#include "text/library/text_ops.h"

#include <gtest/gtest.h>

namespace gallery {
namespace {

TEST(SmallTextTest, CharAndBlank) {
  EXPECT_EQ(CharFromCode(0), Text());
  EXPECT_EQ(CharFromCode(65), Text("A"));
  EXPECT_EQ(CharFromCode(0x141), Text("A"));  // the low 8 bits
  EXPECT_EQ(BlankText(3), Text("   "));
  EXPECT_EQ(BlankText(-1), Text());
}

}  // namespace
}  // namespace gallery
