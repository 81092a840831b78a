// The words of help and refusals in the user's language: Chinese under any zh_* locale, English
// otherwise, values (paths, option names) carried through byte for byte.

#include "app/startup/start_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/startup/command_line.h"
#include "app/startup/config_file.h"

namespace gallery {
namespace {

// Puts the English words back for the tests that follow.
struct ChosenLocale {
  explicit ChosenLocale(const char* name) { StartWords::Choose(name); }
  ~ChosenLocale() { StartWords::Choose("C"); }
};

TEST(StartWordsTest, ChineseUnderAnyChineseLocaleEnglishOtherwise) {
  constexpr char kChineseRefusal[] = "'--site-root' 后面缺少值（见 --help）";
  constexpr char kEnglishRefusal[] = "Missing value after '--site-root' (see --help)";
  struct Case {
    const char* locale;
    bool chinese;
  } cases[] = {
      {"zh_CN", true},  {"zh_TW", true},  {"zh_SG", true},  {"C", false},
      {"en_US", false}, {"de_DE", false}, {"ja_JP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const ChosenLocale chosen(c.locale);
    EXPECT_EQ(StartWords::Chinese(), c.chinese);
    const CommandLine refused = ParseCommandLine({"gallery-browser", "--site-root"});
    EXPECT_EQ(refused.text, c.chinese ? kChineseRefusal : kEnglishRefusal);
    const CommandLine help = ParseCommandLine({"gallery-browser", "--help"});
    EXPECT_EQ(help.text.rfind(c.chinese ? "用法：gallery-browser" : "Usage: gallery-browser", 0),
              0u)
        << help.text;
    // The options and the keys stay as they are typed.
    EXPECT_NE(help.text.find("--picture-root <URL>"), std::string::npos);
    EXPECT_NE(help.text.find("connections-per-host = 6"), std::string::npos);
  }
}

TEST(StartWordsTest, ValuesKeepTheirBytes) {
  const ChosenLocale chosen("zh_CN");
  // A path in GBK bytes under a UTF-8 locale, and a "%1" inside the value itself.
  const std::string path = "/home/\xb2\xe2\xca\xd4/%1.conf";
  const ConfigRead read = ParseConfigText("colour = red\n", path);
  EXPECT_EQ(read.error, path +
                            ":1: 未知的键 \"colour\"（可用的键：site-root, picture-root, proxy, "
                            "prefetch, connections-per-host, requests-per-second, cache-size, "
                            "start）");
}

// Every text of the catalog has its translation: a new message without one would be English in
// the middle of Chinese.
TEST(StartWordsTest, TheCatalogIsComplete) {
  std::ifstream file(GALLERY_TRANSLATIONS_DIR "/gallery-browser_zh.ts");
  ASSERT_TRUE(file) << GALLERY_TRANSLATIONS_DIR;
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("<source>"), std::string::npos);
  for (const char* mark : {"type=\"unfinished\"", "type=\"vanished\"", "type=\"obsolete\""}) {
    EXPECT_EQ(text.str().find(mark), std::string::npos) << mark;
  }
}

}  // namespace
}  // namespace gallery
