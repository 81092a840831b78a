/*
 * Tests WidenAsciiRun, which copies the leading ASCII bytes of a buffer into 16-bit units and
 * returns how many it widened, counting only whole blocks of the run. The first test fixes that
 * count on chosen inputs. The second moves one high byte through each of 48 places and checks that
 * the count never reaches it and that every widened unit equals its byte.
 */
#include "platform/ascii_widen.h"

#include <gtest/gtest.h>

#include <string>

namespace gallery::platform {
namespace {

// Twenty ASCII bytes give 16, because the four after the last whole block are left to the caller.
TEST(WidenAsciiRunTest, WholeBlocksOfTheRunOnly) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t want;
  } cases[] = {
      {"the header's example", std::string(20, 'a') + "\xD6\xD0", 16},
      {"two whole blocks", std::string(32, 'a'), 32},
      {"shorter than a block", "abc", 0},
      {"empty", "", 0},
      {"high byte first", "\xD6\xD0" + std::string(30, 'a'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string out(c.in.size(), u'\0');
    const auto* in = reinterpret_cast<const unsigned char*>(c.in.data());
    const std::size_t got = WidenAsciiRun(in, c.in.size(), out.data());
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(out.substr(0, got), std::u16string(c.in.begin(), c.in.begin() + got));
  }
}

// Wherever the run ends inside a block, no byte of 0x80 or above is ever counted as widened.
TEST(WidenAsciiRunTest, NeverPassesTheFirstHighByte) {
  for (std::size_t high = 0; high < 48; ++high) {
    SCOPED_TRACE(high);
    std::string in(48, 'x');
    in[high] = '\x80';
    std::u16string out(in.size(), u'\0');
    const std::size_t got =
        WidenAsciiRun(reinterpret_cast<const unsigned char*>(in.data()), in.size(), out.data());
    EXPECT_LE(got, high);
    EXPECT_EQ(out.substr(0, got), std::u16string(got, u'x'));
  }
}

}  // namespace
}  // namespace gallery::platform
