#include "platform/page_to_gbk.h"

#include <algorithm>
#include <bit>

#include "platform/codepage.h"
#include "platform/gbk_codec.h"
#include "platform/utf8_decode.h"

namespace gallery::platform {
namespace {

constexpr std::size_t kPieceBytes = 16 * 1024;
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Characters GBK cannot hold, as their UTF-8 bytes percent-encoded (iconv makes the UTF-8). A lone
// surrogate, which is no character, stays the "?" iconv makes of it.
void AppendPercentUtf8(std::u16string_view units, std::string& out) {
  std::string utf8;
  const std::string_view bytes(reinterpret_cast<const char*>(units.data()), units.size() * 2);
  if (!ConvertCharset(bytes, kUtf16, "UTF-8", &utf8)) utf8.assign(units.size(), '?');
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += {'%', kHex[b >> 4], kHex[b & 0xF]};
    }
  }
}

// Appends units to out as Utf16PageToGbk makes them; scratch has room for units.size() * 2 bytes.
void AppendPageGbk(std::u16string_view units, char* scratch, std::string& out) {
  while (!units.empty()) {
    std::size_t held = 0;
    out.append(scratch, EncodeHeldGbkInto(units, scratch, &held));
    units.remove_prefix(held);
    std::size_t foreign = 0;
    while (foreign < units.size() && !GbkHolds(units[foreign])) ++foreign;
    AppendPercentUtf8(units.substr(0, foreign), out);
    units.remove_prefix(foreign);
  }
}

// Where the piece that starts at `from` ends: just after the first byte below `boundary` from
// kPieceBytes on. Such a byte never continues a character and always ends one, so each piece
// decodes exactly as it would inside the whole page. A page without such bytes is one piece.
std::size_t PieceEnd(std::string_view in, std::size_t from, unsigned char boundary) {
  std::size_t end = std::min(from + kPieceBytes, in.size());
  while (end < in.size() && static_cast<unsigned char>(in[end - 1]) >= boundary) ++end;
  return end;
}

// Decodes in piece by piece with decode(piece, units) and encodes each piece as GBK. Only the
// characters GBK cannot hold grow on their way (to three bytes for each UTF-8 byte).
template <typename Decode>
std::string ToGbkInPieces(std::string_view in, unsigned char boundary, Decode decode) {
  std::string out;
  out.reserve(in.size());
  std::u16string units;
  std::string encoded;
  for (std::size_t from = 0; from < in.size();) {
    const std::size_t end = PieceEnd(in, from, boundary);
    const std::string_view piece = in.substr(from, end - from);
    if (units.size() < piece.size()) {
      units.resize(piece.size());
      encoded.resize(piece.size() * 2);
    }
    const std::size_t n = decode(piece, units.data());
    AppendPageGbk({units.data(), n}, encoded.data(), out);
    from = end;
  }
  return out;
}

}  // namespace

std::string Utf16PageToGbk(std::u16string_view units) {
  std::string out;
  std::string scratch(units.size() * 2, '\0');
  AppendPageGbk(units, scratch.data(), out);
  return out;
}

std::string Utf8PageToGbk(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  // Below 0x80: a byte that is a character of its own in UTF-8.
  return ToGbkInPieces(utf8, 0x80, [](std::string_view piece, char16_t* units) {
    return DecodeUtf8Into(piece, units);
  });
}

std::string GbkPageToGbk(std::string_view gbk) {
  // Below 0x40: a byte that can be neither the first nor the second byte of a pair.
  return ToGbkInPieces(gbk, 0x40, [](std::string_view piece, char16_t* units) {
    return DecodeGbkInto(piece, units);
  });
}

}  // namespace gallery::platform
