/*
 * Converts between GBK text and UTF-16LE bytes through the platform's code page functions, packing
 * each unit low byte first.
 */
#include "web/library/charset.h"

#include <string>

#include "platform/codepage.h"

namespace gallery {

Bytes GbkToWide(const Text& text, bool noTerminator) {
  if (text.empty()) return Bytes();
  std::u16string units = platform::GbkToUtf16(text.view());
  // The zero unit is added before packing, so it becomes two zero bytes.
  if (!noTerminator) units.push_back(u'\0');
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return Bytes(std::move(bytes));
}

Text WideToGbk(const Bytes& wide) {
  const std::string_view bytes = wide.view();
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // The bound i + 1 < size stops before an odd last byte.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit == u'\0') break;
    units.push_back(unit);
  }
  return Text(platform::Utf16ToGbk(units));
}

}  // namespace gallery
