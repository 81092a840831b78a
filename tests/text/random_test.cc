#include "text/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace gallery {
namespace {

TEST(RandomTest, KnownSequenceAfterSeed) {
  SetRandomSeed(1);
  // The classic 15-bit generator's first draws from seed 1.
  const int want[] = {41, 18467, 6334, 26500, 19169};
  for (int w : want) EXPECT_EQ(RandomNumber(0, 32767), w);
}

TEST(RandomTest, EachThreadStartsFromOne) {
  SetRandomSeed(999);
  int first = -1;
  std::thread([&] { first = RandomNumber(0, 32767); }).join();
  EXPECT_EQ(first, 41);
}

TEST(RandomTest, Bounds) {
  SetRandomSeed(7);
  EXPECT_EQ(RandomNumber(5, 5), 5);
  for (int i = 0; i < 200; ++i) {
    const int r = RandomNumber(10, 3);
    EXPECT_GE(r, 3);
    EXPECT_LE(r, 10);
    // A negative bound counts as 0, and a draw never exceeds 32767.
    const int wide = RandomNumber(1215752192, -727379969);
    EXPECT_GE(wide, 0);
    EXPECT_LE(wide, 32767);
  }
  const int def = RandomNumber();
  EXPECT_GE(def, 0);
  EXPECT_LE(def, 32767);
}

// Saving once asked for RandomNumber(1215752192, -727379969): the negative bound counts as 0, and
// a range that wide takes every draw whole, so it is RandomNumber(0, 32767) number for number.
TEST(RandomTest, WideRangeFromZeroDrawsAsZeroTo32767) {
  for (const std::uint32_t seed : {1u, 7u, 0x7FFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    std::vector<int> wide;
    std::vector<int> narrow;
    SetRandomSeed(seed);
    for (int i = 0; i < 1000; ++i) wide.push_back(RandomNumber(1215752192, -727379969));
    SetRandomSeed(seed);
    for (int i = 0; i < 1000; ++i) narrow.push_back(RandomNumber(0, 32767));
    EXPECT_EQ(wide, narrow);
  }
}

TEST(RandomTest, SeedsInOneTickDiffer) {
  std::set<int> firstDraws;
  for (int i = 0; i < 20; ++i) {
    SetRandomSeed();
    firstDraws.insert(RandomNumber(0, 32767) * 32768 + RandomNumber(0, 32767));
  }
  EXPECT_EQ(firstDraws.size(), 20u);
}

}  // namespace
}  // namespace gallery
