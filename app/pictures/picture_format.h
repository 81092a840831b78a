#pragma once

// Which picture format a run of bytes is, read from its first bytes as browsers sniff them, and
// the file name extension that goes with it. The server's Content-Type is not trusted for this:
// sites label WebP and AVIF as image/jpeg often enough.

#include <string_view>

namespace gallery {

enum class PictureFormat {
  kNone,  // none the program knows
  kJpeg,  // FF D8 FF
  kPng,   // the PNG signature; an APNG too
  kGif,   // "GIF87a" or "GIF89a"
  kWebp,  // "RIFF" <size> "WEBP"
  kAvif,  // an ISO-BMFF "ftyp" box naming "avif" or "avis" among its brands
  kBmp,   // "BM" followed by a known DIB header size
};

// SniffPicture("GIF89a…") is kGif; SniffPicture("<html>…") is kNone.
[[nodiscard]] PictureFormat SniffPicture(std::string_view bytes);

// ".jpg", ".png", ".gif", ".webp", ".avif", ".bmp"; ".jpg" for kNone, as bytes no program can
// show are most likely a JPEG cut short.
[[nodiscard]] std::string_view FormatExtension(PictureFormat format);

}  // namespace gallery
