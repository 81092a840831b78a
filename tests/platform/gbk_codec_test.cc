/*
 * Tests the GBK codec against iconv's CP936. Every pair with lead 0x81–0xFE and trail 0x40–0xFE,
 * 0x7F excepted, must decode to one unit that no other pair gives and that encodes back to the
 * same pair. Where iconv gives one unit that is not "?", the two must agree; otherwise the unit
 * lies in private use, E000–F8FF. The ends of the three user areas and the handling of bad
 * sequences are fixed too.
 */
#include "platform/gbk_codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/codepage.h"

namespace gallery::platform {
namespace {

// Every well-formed pair is one character, distinct from every other, and comes back as itself:
// what iconv maps agrees with iconv, and what it leaves unmapped is private use, as on Windows.
TEST(GbkCodecTest, EveryPairIsOneCharacterOfItsOwn) {
  std::set<char16_t> seen;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      SCOPED_TRACE(::testing::PrintToString(pair));
      const std::u16string units = DecodeGbk(pair);
      ASSERT_EQ(units.size(), 1u);
      EXPECT_TRUE(seen.insert(units[0]).second);
      EXPECT_EQ(EncodeGbk(units), pair);
      std::u16string viaIconv;
      ASSERT_TRUE(ConvertToUtf16(pair, "CP936", &viaIconv));
      if (viaIconv.size() == 1 && viaIconv != u"?") {
        EXPECT_EQ(units, viaIconv);
      } else {
        EXPECT_TRUE(units[0] >= 0xE000 && units[0] <= 0xF8FF);
      }
    }
  }
  struct Case {
    const char* name;
    std::string gbk;
    char16_t want;
  } userAreas[] = {
      {"first of AAA1-AFFE", "\xAA\xA1", 0xE000}, {"last of AAA1-AFFE", "\xAF\xFE", 0xE233},
      {"first of F8A1-FEFE", "\xF8\xA1", 0xE234}, {"last of F8A1-FEFE", "\xFE\xFE", 0xE4C5},
      {"first of A140-A7A0", "\xA1\x40", 0xE4C6}, {"last of A140-A7A0", "\xA7\xA0", 0xE765},
  };
  // The user areas are numbered into private use one after another: AAA1–AFFE holds 6 × 94 = 564
  // pairs, E000 to E233, then F8A1–FEFE holds 7 × 94 = 658, E234 to E4C5, then A140–A7A0 begins at
  // E4C6.
  for (const auto& c : userAreas) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeGbk(c.gbk), std::u16string(1, c.want));
  }
}

TEST(GbkCodecTest, BadSequences) {
  EXPECT_EQ(DecodeGbk("a\xFF"
                      "b"),
            u"a?b");
  EXPECT_EQ(DecodeGbk("a\x81"), u"a?");
  // The second argument chooses the replacement character in place of "?".
  EXPECT_EQ(DecodeGbk("a\xFF", u'\xFFFD'), u"a\xFFFD");
  // With a bad trail byte only the lead becomes "?"; the 0x7F is kept as its own character.
  EXPECT_EQ(DecodeGbk("\x81\x7F"), u"?\x7F");
  EXPECT_EQ(EncodeGbk(u"a\xD800"
                      u"b"),
            "a?b");
  // A whole surrogate pair with no GBK form becomes a single "?".
  EXPECT_EQ(EncodeGbk(u"\U0001F600"), "?");
}

}  // namespace
}  // namespace gallery::platform
