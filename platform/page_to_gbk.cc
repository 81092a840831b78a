#include "platform/page_to_gbk.h"

#include <algorithm>

#include "platform/gbk_codec.h"
#include "platform/utf8_decode.h"

namespace gallery::platform {
namespace {

constexpr std::size_t kPieceBytes = 16 * 1024;

// Where the piece that starts at `from` ends: just after the first byte below `boundary` from
// kPieceBytes on. Such a byte never continues a character and always ends one, so each piece
// decodes exactly as it would inside the whole page. A page without such bytes is one piece.
std::size_t PieceEnd(std::string_view in, std::size_t from, unsigned char boundary) {
  std::size_t end = std::min(from + kPieceBytes, in.size());
  while (end < in.size() && static_cast<unsigned char>(in[end - 1]) >= boundary) ++end;
  return end;
}

// Decodes in piece by piece with decode(piece, units) and encodes each piece as GBK. The result
// never has more bytes than in: no character of either charset grows on its way to GBK.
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
    out.append(encoded.data(), EncodeGbkInto({units.data(), n}, encoded.data()));
    from = end;
  }
  return out;
}

}  // namespace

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
