#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace gallery::platform {
namespace {

// The fold is the same in every locale: in a Turkish one std::tolower('I') is not 'i'.
TEST(AsciiCaseTest, FoldsOnlyAsciiLettersInEveryLocale) {
  for (const char* locale : {"C", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"}) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;  // not made on this machine
    SCOPED_TRACE(locale);
    EXPECT_EQ(AsciiLowerCase("Set-Cookie: ID=I"), "set-cookie: id=i");
    EXPECT_EQ(AsciiLowerCase("\xC4\xB0\xDD"), "\xC4\xB0\xDD");  // bytes from 0x80 up stay
    EXPECT_TRUE(AsciiEqualsIgnoringCase("ISO-8859-1", "iso-8859-1"));
    EXPECT_FALSE(AsciiEqualsIgnoringCase("\xC1", "\xE1"));
    EXPECT_FALSE(AsciiEqualsIgnoringCase("gbk", "gbk2"));
    EXPECT_TRUE(AsciiStartsWithIgnoringCase("Content-Length: 5", "CONTENT-LENGTH:"));
    EXPECT_TRUE(AsciiStartsWithIgnoringCase("x", ""));
    EXPECT_FALSE(AsciiStartsWithIgnoringCase("Content", "content-length:"));
    std::setlocale(LC_ALL, previous.c_str());
  }
}

}  // namespace
}  // namespace gallery::platform
