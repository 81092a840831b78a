#include "text/char_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/text/gbk.h"

namespace gallery {
namespace {

using testing::G;

// The plain definition: step by characters from origin and compare at every step.
std::size_t SteppingFind(std::string_view text, std::string_view sub, std::size_t origin) {
  for (std::size_t pos = origin; pos < text.size() && text.size() - pos >= sub.size();
       pos += CharLength(text, pos)) {
    if (text.substr(pos, sub.size()) == sub) return pos;
  }
  return std::string_view::npos;
}

// The memmem-based search must agree with the plain definition on every text, every origin and
// every follow-up search, especially around runs of double-byte characters whose trail bytes
// look like ASCII.
TEST(CharScannerTest, AgreesWithSteppingOnRandomText) {
  std::mt19937 rng(12345);
  const std::string alphabet = "ab@\x81\xA1\xB0\xD6";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 40, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    std::string sub(1 + rng() % 3, ' ');
    for (char& c : sub) c = alphabet[rng() % alphabet.size()];
    const std::size_t origin = text.empty() ? 0 : rng() % text.size();
    SCOPED_TRACE(::testing::Message() << "round " << round);
    CharScanner scanner(text, sub, false);
    std::size_t want = SteppingFind(text, sub, origin);
    std::size_t got = scanner.Next(origin);
    ASSERT_EQ(got, want);
    // Continue after each match the way ReplaceSubtext does.
    while (got != std::string_view::npos) {
      want = SteppingFind(text, sub, got + sub.size());
      got = scanner.Next(got + sub.size());
      ASSERT_EQ(got, want);
    }
  }
}

// The examples in char_scan.h: "中" is D6 D0, so "\xD0" "a" lies across a character boundary.
TEST(CharScannerTest, MatchesBeginOnlyWhereCharactersBegin) {
  const std::string text = G("中ab").str();
  EXPECT_EQ(CharScanner(text, std::string("\xD0") + "a", false).Next(0), std::string_view::npos);
  EXPECT_EQ(CharScanner(text, "ab", false).Next(0), 2u);
  EXPECT_EQ(CharScanner(text, "", false).Next(0), std::string_view::npos);
}

TEST(CharScannerTest, IgnoringCaseFoldsOnlyAscii) {
  CharScanner scanner(
      "x\xD6\xD0"
      "ABC",
      "abc", true);
  EXPECT_EQ(scanner.Next(0), 3u);
  EXPECT_TRUE(EqualsIgnoringCase("Set-Cookie", "set-cookie"));
  EXPECT_FALSE(EqualsIgnoringCase("\xC1", "\xE1"));  // not letters, so no folding
  EXPECT_FALSE(
      EqualsIgnoringCase("\xB0"
                         "A",
                         "\xB0"
                         "a"));  // a second byte is not a letter
}

}  // namespace
}  // namespace gallery
