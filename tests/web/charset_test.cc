#include "web/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <string>

#include "platform/codepage.h"
#include "tests/text/gbk.h"
#include "web/charset_labels.h"

namespace gallery {
namespace {

using testing::G;

Text PageText(const Bytes& bytes) { return Text(bytes.view()); }

TEST(DecodePageTextTest, Table) {
  const std::string utf8Body = "<p>你好，世界</p>";
  struct Case {
    const char* name;
    std::string body;
    Text want;
  } cases[] = {
      {"utf-8 converted",
       "<meta http-equiv='Content-Type' content='text/html; charset=utf-8' />" + utf8Body,
       G("<meta http-equiv='Content-Type' content='text/html; charset=utf-8' />") +
           G("<p>你好，世界</p>")},
      {"utf-8 with a byte-order mark", "\xEF\xBB\xBF<meta charset=\"UTF-8\">" + utf8Body,
       Text("<meta charset=\"UTF-8\">") + G("<p>你好，世界</p>")},
      {"gb2312 left alone", "<meta charset='gb2312'>\xC4\xE3", "<meta charset='gb2312'>\xC4\xE3"},
      {"upper-case GBK converts harmlessly", "<META CHARSET=GBK>\xC4\xE3\xBA\xC3",
       "<META CHARSET=GBK>\xC4\xE3\xBA\xC3"},
      {"declaration beyond byte 1024", std::string(1100, ' ') + "<meta charset=utf-8>" + utf8Body,
       Text(std::string(1100, ' ') + "<meta charset=utf-8>" + utf8Body)},
      {"line feed inside the tag", "<meta\ncharset=utf-8>" + utf8Body,
       Text("<meta\ncharset=utf-8>" + utf8Body)},
      {"unknown charset", "<meta charset=x-no-such-set>" + utf8Body,
       Text("<meta charset=x-no-such-set>" + utf8Body)},
      {"invalid utf-8 in the middle goes on",
       "<meta charset=utf-8>a\xFF"
       "b" +
           utf8Body,
       Text("<meta charset=utf-8>a?b") + G("<p>你好，世界</p>")},
      {"big5", "<meta charset=big5>\xA4\xA4\xA4\xE5", Text("<meta charset=big5>") + G("中文")},
      // Browsers read these labels as GBK; iconv's strict GB2312 would turn every GBK-only
      // character into "?" and a stray letter. The page's own bytes come back, user-defined areas
      // included.
      {"GB2312 in capitals holds GBK-only characters",
       "<meta charset=GB2312>\x81\x40\x86\xB4\xE7\x8E\xAA\xA1\xA1\x40",
       "<meta charset=GB2312>\x81\x40\x86\xB4\xE7\x8E\xAA\xA1\xA1\x40"},
      {"x-gbk", "<meta charset=\"x-gbk\">" + G("丂喆镕").str(),
       "<meta charset=\"x-gbk\">" + G("丂喆镕")},
      // Latin-1 is read as windows-1252: 80-9F are characters (GBK has all of these but the
      // bullet, which comes percent-encoded), and 81 is none.
      {"ISO-8859-1 reads as windows-1252",
       "<meta charset=ISO-8859-1>\x80\x85\x93\x94\x97\x95\x81\xE9",
       Text("<meta charset=ISO-8859-1>\x80") + G("…“”—") + "%E2%80%A2?" + G("é")},
      {"shift_jis", "<meta charset=Shift_JIS>\x82\xA0", Text("<meta charset=Shift_JIS>") + G("あ")},
      {"koi8-r", "<meta charset=koi8-r>\xC1", Text("<meta charset=koi8-r>") + G("а")},
      {"a page cannot be utf-16: read as utf-8", "<meta charset=utf-16>" + utf8Body,
       Text("<meta charset=utf-16>") + G("<p>你好，世界</p>")},
      {"replacement encoding leaves the page", "<meta charset=hz-gb-2312>~{<:Ky~}",
       "<meta charset=hz-gb-2312>~{<:Ky~}"},
      {"empty body", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes body(c.body);
    EXPECT_EQ(DecodePageText(body, PageText(body)), c.want);
  }
}

TEST(CharsetLabelTest, Table) {
  struct Case {
    const char* label;
    const char* want;  // the encoding's name; null when the label is unknown
  } cases[] = {
      {"gb2312", "GBK"},
      {" GB2312\t", "GBK"},
      {"csGB2312", "GBK"},
      {"chinese", "GBK"},
      {"iso-ir-58", "GBK"},
      {"gb18030", "gb18030"},
      {"latin1", "windows-1252"},
      {"US-ASCII", "windows-1252"},
      {"iso-8859-1", "windows-1252"},
      {"ISO-8859-1", "windows-1252"},
      {"big5-hkscs", "Big5"},
      {"x-x-big5", "Big5"},
      {"utf8", "UTF-8"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"sjis", "Shift_JIS"},
      {"ks_c_5601-1987", "EUC-KR"},
      {"koi8-r", "KOI8-R"},
      {"hz-gb-2312", "replacement"},
      {"x-no-such-set", nullptr},
      {"gb 2312", nullptr},
      {"", nullptr},
  };
  // Labels fold ASCII letters whatever the process locale: the window takes the user's, and in a
  // Turkish one the C library does not take "I" for a capital "i". Each locale this system has.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "tr_TR.UTF-8", "tr_TR.ISO-8859-9"}) {
    if (!std::setlocale(LC_ALL, locale)) continue;
    SCOPED_TRACE(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      const std::optional<PageEncoding> got = LookUpCharsetLabel(c.label);
      EXPECT_EQ(got.has_value(), c.want != nullptr);
      if (got) {
        EXPECT_EQ(got->name, c.want);
      }
    }
  }
  std::setlocale(LC_ALL, before.c_str());
  // Every encoding read through iconv has a name this system's iconv knows.
  for (const char* label :
       {"ibm866",       "iso-8859-2",   "iso-8859-3",     "iso-8859-4",   "iso-8859-5",
        "iso-8859-6",   "iso-8859-7",   "iso-8859-8",     "iso-8859-8-i", "iso-8859-10",
        "iso-8859-13",  "iso-8859-14",  "iso-8859-15",    "iso-8859-16",  "koi8-r",
        "koi8-u",       "macintosh",    "windows-874",    "windows-1250", "windows-1251",
        "windows-1252", "windows-1253", "windows-1254",   "windows-1255", "windows-1256",
        "windows-1257", "windows-1258", "x-mac-cyrillic", "gb18030",      "big5",
        "euc-jp",       "iso-2022-jp",  "shift_jis",      "euc-kr",       "utf-16be",
        "utf-16le"}) {
    SCOPED_TRACE(label);
    const std::optional<PageEncoding> encoding = LookUpCharsetLabel(label);
    ASSERT_TRUE(encoding && encoding->decoder == PageDecoder::kIconv);
    const iconv_t cd = iconv_open("UTF-16LE", encoding->iconvName);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
}

// Album links after a bad byte must survive: the conversion may not stop at the first error.
TEST(DecodePageTextTest, EveryLinkAfterABadByteSurvives) {
  std::string body = "<meta charset=utf-8>\xC0";
  for (int i = 0; i < 1000; ++i) body += "<li> <a href=\"/gexing/" + std::to_string(i) + ".html\">";
  const Bytes bytes(body);
  const Text page = DecodePageText(bytes, PageText(bytes));
  EXPECT_EQ(page.size(), static_cast<int>(body.size()));
  EXPECT_NE(page.view().find("/gexing/999.html"), std::string_view::npos);
}

}  // namespace
}  // namespace gallery
