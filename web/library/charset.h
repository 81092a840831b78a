#pragma once

// Library surface: GBK to UTF-16LE bytes and back, which the program itself never calls; kept and
// tested for other callers in gallery_web_library, which only the tests link. The program reads
// pages with DecodePageText (web/charset.h).

#include "text/text.h"

namespace gallery {

// The UTF-16LE form of text (code page 936 always), followed by one zero unit unless
// noTerminator is true; empty text gives empty Bytes either way.
// GbkToWide("ab") is the bytes 61 00 62 00 00 00.
[[nodiscard]] Bytes GbkToWide(const Text& text, bool noTerminator = false);

// The GBK form of the UTF-16LE units in wide, ending at the first zero unit; an odd last byte is
// ignored. WideToGbk of 2D 4E 00 00 is "中" (D6 D0).
[[nodiscard]] Text WideToGbk(const Bytes& wide);

}  // namespace gallery
