/*
 * Checks that SniffPicture names a format from a buffer's leading bytes alone, and that
 * FormatExtension turns each format into a file extension. One table holds the recognised
 * signatures and their near misses, and one loop runs every row through both functions, so a new
 * format needs only a new row.
 */
#include "app/pictures/picture_format.h"

#include <gtest/gtest.h>

#include <string>

namespace gallery {
namespace {

TEST(PictureFormatTest, SniffsFromTheFirstBytes) {
  // Shared by a Windows BMP row and a near miss: the miss keeps the first 14 bytes and replaces
  // the four after them, so the two rows differ only in that field.
  const std::string bmpInfo("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
  struct Case {
    const char* name;
    std::string bytes;
    PictureFormat format;
    const char* extension;
  } cases[] = {
      {"JPEG", "\xFF\xD8\xFF\xE0", PictureFormat::kJpeg, ".jpg"},
      {"PNG", "\x89PNG\r\n\x1A\n", PictureFormat::kPng, ".png"},
      {"GIF87a", "GIF87a", PictureFormat::kGif, ".gif"},
      {"GIF89a", "GIF89a", PictureFormat::kGif, ".gif"},
      {"WebP", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), PictureFormat::kWebp, ".webp"},
      {"AVIF by its major brand", std::string("\0\0\0\024ftypavif\0\0\0\0mif1", 20),
       PictureFormat::kAvif, ".avif"},
      {"AVIF sequence among the compatible brands",
       std::string("\0\0\0\030ftypmsf1\0\0\0\0mif1avis", 24), PictureFormat::kAvif, ".avif"},
      {"BMP of a Windows header", bmpInfo, PictureFormat::kBmp, ".bmp"},
      {"BMP of an OS/2 header", std::string("BM\x46\0\0\0\0\0\0\0\x1A\0\0\0\x0C\0\0\0", 18),
       PictureFormat::kBmp, ".bmp"},
      // Near misses, kNone: nothing the program shows, saved as ".jpg".
      {"empty", "", PictureFormat::kNone, ".jpg"},
      {"an HTML page", "<html>404</html>", PictureFormat::kNone, ".jpg"},
      {"JPEG's first two bytes only", "\xFF\xD8", PictureFormat::kNone, ".jpg"},
      {"PNG signature cut short", "\x89PNG\r\n", PictureFormat::kNone, ".jpg"},
      {"GIF of no known version", "GIF88a", PictureFormat::kNone, ".jpg"},
      {"a RIFF that is a WAVE", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), PictureFormat::kNone,
       ".jpg"},
      {"HEIC", std::string("\0\0\0\030ftypheic\0\0\0\0mif1heic", 24), PictureFormat::kNone, ".jpg"},
      {"avif past the ftyp box's end", std::string("\0\0\0\020ftypheic\0\0\0\0avif", 20),
       PictureFormat::kNone, ".jpg"},
      {"BM starting a text", "BMW cars for sale, call us", PictureFormat::kNone, ".jpg"},
      {"BMP header of an unknown size", bmpInfo.substr(0, 14) + std::string("\x29\0\0\0", 4),
       PictureFormat::kNone, ".jpg"},
      {"signature not at the start", " GIF89a", PictureFormat::kNone, ".jpg"},
  };
  for (const Case& c : cases) {
    // Every row fails on the same two lines, so the trace names the row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SniffPicture(c.bytes), c.format);
    // The extension comes from the sniffed format, not the expected one, so a wrong sniff fails
    // both checks; every kNone row expects .jpg.
    EXPECT_EQ(FormatExtension(SniffPicture(c.bytes)), c.extension);
  }
}

}  // namespace
}  // namespace gallery
