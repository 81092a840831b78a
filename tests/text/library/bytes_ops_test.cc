/*
 * Checks the byte-string helpers on a value holding an embedded zero byte, and how cuts and blank
 * fills treat counts beyond the data or below zero.
 */
#include "text/library/bytes_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace gallery {
namespace {

TEST(BytesOpsTest, Table) {
  const Bytes b(std::string("a\0bc", 4));
  EXPECT_EQ(BytesLength(b), 4);
  EXPECT_EQ(BytesLeft(b, 2), Bytes(std::string("a\0", 2)));
  EXPECT_EQ(BytesLeft(b, 9), b);
  EXPECT_TRUE(BytesLeft(b, -1).empty());
  EXPECT_TRUE(BlankBytes(0).empty());
  EXPECT_EQ(BlankBytes(3), Bytes(std::string(3, '\0')));
  // Read as text, the bytes stop at the first zero, so "a\0bc" gives "a"; kind 3 gives empty text
  // instead.
  EXPECT_EQ(ReadBytesValue(b, kValueKindText), Text("a"));
  EXPECT_EQ(ReadBytesValue(Bytes(std::string("xyz")), kValueKindText), Text("xyz"));
  EXPECT_EQ(ReadBytesValue(b, 3), Text());
  const char raw[] = {'p', '\0', 'q'};
  EXPECT_EQ(PointerToBytes(raw, 3), Bytes(std::string(raw, 3)));
  EXPECT_TRUE(PointerToBytes(raw, 0).empty());
}

}  // namespace
}  // namespace gallery
