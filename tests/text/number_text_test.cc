#include "text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/text/gbk.h"
#include "text/bytes_ops.h"

namespace gallery {
namespace {

using testing::G;

TEST(ToTextTest, Numbers) {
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
      // The paging rule divides a click count by 25; whole results show no ".".
      {50.0 / 25.0 + 1.0, "3"},
      {49.0 / 25.0 + 1.0, "2.96"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(ToText(c.value), Text(c.want));
  }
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

TEST(ConversionTest, BytesAndBits) {
  EXPECT_EQ(ToBytes("ab"), Bytes(std::string("ab")));
  EXPECT_TRUE(ToBytes("").empty());
  EXPECT_EQ(BitOr({1, 2, 8}), 11);
  EXPECT_EQ(BitOr({0x100, 0x100}), 0x100);
}

}  // namespace
}  // namespace gallery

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
  EXPECT_EQ(ReadBytesValue(b, kValueKindText), Text("a"));
  EXPECT_EQ(ReadBytesValue(Bytes(std::string("xyz")), kValueKindText), Text("xyz"));
  EXPECT_EQ(ReadBytesValue(b, 3), Text());
  const char raw[] = {'p', '\0', 'q'};
  EXPECT_EQ(PointerToBytes(raw, 3), Bytes(std::string(raw, 3)));
  EXPECT_TRUE(PointerToBytes(raw, 0).empty());
  EXPECT_EQ(Bytes(std::string("ab")) + Bytes() + Bytes(std::string("c")),
            Bytes(std::string("abc")));
}

}  // namespace
}  // namespace gallery
