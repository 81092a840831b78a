/*
 * Compares DecodeUtf8 with iconv's UTF-8 to UTF-16LE conversion through ConvertCharset on 2000
 * inputs of up to seven pieces. The pieces mix valid characters with a stray continuation byte, an
 * overlong form, a surrogate, a cut-short character, 0xFF and a code beyond U+10FFFF. The fixed
 * seed makes every run use the same inputs.
 */
#include "platform/utf8_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/codepage.h"

namespace gallery::platform {
namespace {

// The hand-written decoder must give exactly what iconv gives, "?" included, on any bytes.
TEST(Utf8DecodeTest, AgreesWithIconvOnRandomBytes) {
  std::mt19937 rng(7);
  const std::string pieces[] = {"a",    "\xE4\xB8\xAD",    "\xF0\x9F\x98\x80", "\xC3\xA9",
                                "\x80", "\xC0\x80",        "\xED\xA0\x80",     "\xE4\xB8",
                                "\xFF", "\xF4\x90\x80\x80"};
  for (int round = 0; round < 2000; ++round) {
    std::string input;
    for (int k = rng() % 8; k > 0; --k) input += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(::testing::PrintToString(input));
    std::string viaIconv;
    bool iconvLossy = false;
    ASSERT_TRUE(ConvertCharset(input, "UTF-8", "UTF-16LE", &viaIconv, &iconvLossy));
    // iconv's UTF-16LE output is copied two bytes at a time into units for comparison.
    std::u16string want(viaIconv.size() / 2, u'\0');
    std::memcpy(want.data(), viaIconv.data(), want.size() * 2);
    bool lossy = false;
    EXPECT_EQ(DecodeUtf8(input, &lossy), want);
    EXPECT_EQ(lossy, iconvLossy);
  }
}

}  // namespace
}  // namespace gallery::platform
