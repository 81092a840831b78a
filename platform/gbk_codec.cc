#include "platform/gbk_codec.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/ascii_widen.h"

namespace gallery::platform {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

struct GbkTables {
  // Indexed by (lead << 8) | trail for two-byte characters and by the byte for single ones;
  // 0 marks a sequence that is not a character (U+0000 itself is only ever the byte 0).
  std::array<char16_t, 65536> toUnicode{};
  // Indexed by UTF-16 unit: the GBK code, two-byte codes as (lead << 8) | trail; 0 = none.
  std::array<std::uint16_t, 65536> fromUnicode{};
};

// Converts one GBK sequence of 1 or 2 bytes to a single UTF-16 unit; 0 when it is no character.
char16_t ConvertOne(iconv_t cd, const unsigned char* bytes, std::size_t n) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset after any earlier failure
  char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
  char16_t out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = n;
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  const bool single = inLeft == 0 && sizeof out - outLeft == 2;
  const bool surrogate = (out[0] & 0xF800) == 0xD800;  // kept out so decoded text is valid UTF-16
  return single && !surrogate ? out[0] : 0;
}

std::unique_ptr<GbkTables> BuildTables() {
  auto tables = std::make_unique<GbkTables>();
  for (int b = 1; b < 0x80; ++b) {
    tables->toUnicode[b] = static_cast<char16_t>(b);
    tables->fromUnicode[b] = static_cast<std::uint16_t>(b);
  }
  const iconv_t cd = iconv_open(kUtf16, "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return tables;  // ASCII only; everything else is "?"
  for (int b = 0x80; b <= 0xFF; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    if (char16_t u = ConvertOne(cd, &byte, 1)) {
      tables->toUnicode[b] = u;
      if (!tables->fromUnicode[u]) tables->fromUnicode[u] = static_cast<std::uint16_t>(b);
    }
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                     static_cast<unsigned char>(trail)};
      const char16_t u = ConvertOne(cd, pair, 2);
      if (!u) continue;
      const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
      tables->toUnicode[code] = u;
      if (!tables->fromUnicode[u]) tables->fromUnicode[u] = code;
    }
  }
  iconv_close(cd);
  return tables;
}

const GbkTables& Tables() {
  static const std::unique_ptr<GbkTables> tables = BuildTables();
  return *tables;
}

}  // namespace

std::u16string DecodeGbk(std::string_view gbk) {
  const GbkTables& t = Tables();
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t n = gbk.size();
  std::u16string out(n, u'\0');  // never more units than bytes
  char16_t* o = out.data();
  for (std::size_t i = 0; i < n;) {
    const std::size_t ascii = WidenAsciiRun(in + i, n - i, o);
    i += ascii;
    o += ascii;
    if (i >= n) break;
    const unsigned char b = in[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
    } else if (const char16_t u = i + 1 < n && b >= 0x81 ? t.toUnicode[(b << 8) | in[i + 1]] : 0) {
      *o++ = u;
      i += 2;
    } else {
      *o++ = t.toUnicode[b] ? t.toUnicode[b] : u'?';
      ++i;
    }
  }
  out.resize(o - out.data());
  return out;
}

// Calls emit(code) for the GBK code of each character of utf16: below 0x100 one byte, else two.
template <typename Emit>
void ForEachGbkCode(std::u16string_view utf16, Emit emit) {
  const GbkTables& t = Tables();
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u < 0x80) {
      emit(static_cast<std::uint16_t>(u));
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      ++i;  // an astral character: one "?" for the whole pair
    }
    const std::uint16_t code = t.fromUnicode[u];
    emit(code == 0 ? static_cast<std::uint16_t>('?') : code);
  }
}

std::string EncodeGbk(std::u16string_view utf16) {
  std::string out(utf16.size() * 2, '\0');  // never more than two bytes a unit
  char* o = out.data();
  // Matched texts are mostly ASCII: narrow the leading ASCII run without the table.
  std::size_t ascii = 0;
  while (ascii < utf16.size() && utf16[ascii] < 0x80) *o++ = static_cast<char>(utf16[ascii++]);
  ForEachGbkCode(utf16.substr(ascii), [&o](std::uint16_t code) {
    if (code >= 0x100) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  });
  out.resize(o - out.data());
  return out;
}

std::size_t EncodedGbkLength(std::u16string_view utf16) {
  std::size_t length = 0;
  ForEachGbkCode(utf16, [&length](std::uint16_t code) { length += code >= 0x100 ? 2 : 1; });
  return length;
}

}  // namespace gallery::platform
