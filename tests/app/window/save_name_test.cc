// The name "另存为…" suggests fits the file system's limit on a name's bytes, whatever the album's
// id, cut between characters with its box and extension kept.

#include "app/window/save_name.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>

namespace gallery {
namespace {

const Bytes kPng(std::string("\x89PNG\r\n\x1a\n rest", 13));

TEST(SaveNameTest, SuggestedNameFitsTheLimitBetweenCharacters) {
  struct Case {
    const char* name;
    QString album;
    QString want;  // empty: only the limits are checked
  } cases[] = {
      {"short", QStringLiteral("1004"), QStringLiteral("1004-03.png")},
      {"slash and dot", QStringLiteral(".a/b"), QStringLiteral("_.a_b-03.png")},
      {"300 ascii", QString(300, QLatin1Char('a')), QString(248, QLatin1Char('a')) + "-03.png"},
      {"300 Chinese", QString(300, QChar(0x6D4B)), QString()},
      {"150 outside the BMP", QString::fromUcs4(std::u32string(150, U'\U0001F600').c_str()),
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = SuggestedSaveName(c.album, *BoxNumber::From(4), kPng.view(), 255);
    const QByteArray bytes = QFile::encodeName(name);
    EXPECT_LE(bytes.size(), 255);
    if (c.album.size() > 100) {
      EXPECT_GT(bytes.size(), 255 - 4);  // no more than one character too many cut
    }
    EXPECT_TRUE(name.endsWith(QStringLiteral("-03.png")));
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
    if (!c.want.isEmpty()) {
      EXPECT_EQ(name, c.want);
    }
  }
}

// The dialog's file type starts at the suggested name's own format, whatever its case.
TEST(SaveNameTest, SaveAsFilterFollowsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a-01.jpg", "JPEG (*.jpg *.jpeg)"}, {"a-01.JPEG", "JPEG (*.jpg *.jpeg)"},
      {"a-01.gif", "GIF (*.gif)"},         {"a-01.webp", "WebP (*.webp)"},
      {"a-01.avif", "AVIF (*.avif)"},      {"a-01.bmp", "BMP (*.bmp)"},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(SaveAsFilterFor(QString::fromUtf8(name)), QString::fromUtf8(want)) << name;
    EXPECT_TRUE(SaveAsFilters().contains(QString::fromUtf8(want))) << name;
  }
  EXPECT_EQ(SaveAsFilterFor(QStringLiteral("a-01.txt")), SaveAsFilters().constFirst());
  EXPECT_TRUE(SaveAsFilters().constFirst().contains(QStringLiteral("*.webp")));
}

}  // namespace
}  // namespace gallery
