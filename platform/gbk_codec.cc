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

bool IsTrailByte(int trail) { return trail >= 0x40 && trail <= 0xFE && trail != 0x7F; }

// The user-defined areas of GBK, which iconv leaves unmapped and Windows maps, area after area and
// code after code, onto the private-use characters from U+E000 on.
struct UserArea {
  int firstLead, lastLead, firstTrail, lastTrail;
};
constexpr UserArea kUserAreas[] = {
    {0xAA, 0xAF, 0xA1, 0xFE},  // U+E000 ...
    {0xF8, 0xFE, 0xA1, 0xFE},  // U+E234 ...
    {0xA1, 0xA7, 0x40, 0xA0},  // U+E4C6 ... U+E765
};
constexpr char16_t kFirstPrivateUse = 0xE000;
constexpr char16_t kLastPrivateUse = 0xF8FF;

// Records that code stands for u, unless u is taken already: exact positions in matched text rest
// on no two codes meaning the same character, so a code that would share one is left unmapped
// here and gets a private-use character of its own later. False when u was taken.
bool Map(GbkTables& t, std::uint16_t code, char16_t u) {
  if (t.fromUnicode[u]) return false;
  t.toUnicode[code] = u;
  t.fromUnicode[u] = code;
  return true;
}

void MapFromIconv(GbkTables& t, iconv_t cd) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    if (const char16_t u = ConvertOne(cd, &byte, 1)) Map(t, static_cast<std::uint16_t>(b), u);
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                     static_cast<unsigned char>(trail)};
      if (const char16_t u = ConvertOne(cd, pair, 2)) {
        Map(t, static_cast<std::uint16_t>((lead << 8) | trail), u);
      }
    }
  }
}

// Every well-formed pair iconv leaves unmapped becomes one private-use character, so that it stays
// one character on its way through UTF-16 and back: the user-defined areas where Windows puts
// them, any other pair on the next free one.
void MapUnmappedPairs(GbkTables& t) {
  char16_t u = kFirstPrivateUse;
  for (const UserArea& area : kUserAreas) {
    for (int lead = area.firstLead; lead <= area.lastLead; ++lead) {
      for (int trail = area.firstTrail; trail <= area.lastTrail; ++trail) {
        if (!IsTrailByte(trail)) continue;
        const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
        if (!t.toUnicode[code]) Map(t, code, u);
        ++u;
      }
    }
  }
  char16_t next = kFirstPrivateUse;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const auto code = static_cast<std::uint16_t>((lead << 8) | trail);
      if (!IsTrailByte(trail) || t.toUnicode[code]) continue;
      while (next < kLastPrivateUse && t.fromUnicode[next]) ++next;
      if (t.fromUnicode[next]) return;  // no private-use character left: stays unmapped
      Map(t, code, next);
    }
  }
}

std::unique_ptr<GbkTables> BuildTables() {
  auto tables = std::make_unique<GbkTables>();
  for (int b = 1; b < 0x80; ++b) {
    Map(*tables, static_cast<std::uint16_t>(b), static_cast<char16_t>(b));
  }
  const iconv_t cd = iconv_open(kUtf16, "CP936");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    MapFromIconv(*tables, cd);
    iconv_close(cd);
  }
  MapUnmappedPairs(*tables);
  return tables;
}

const GbkTables& Tables() {
  static const std::unique_ptr<GbkTables> tables = BuildTables();
  return *tables;
}

}  // namespace

std::size_t DecodeGbkInto(std::string_view gbk, char16_t* out, char16_t invalid) {
  const GbkTables& t = Tables();
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t n = gbk.size();
  char16_t* o = out;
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
      *o++ = t.toUnicode[b] ? t.toUnicode[b] : invalid;
      ++i;
    }
  }
  return static_cast<std::size_t>(o - out);
}

std::u16string DecodeGbk(std::string_view gbk, char16_t invalid) {
  std::u16string out(gbk.size(), u'\0');  // never more units than bytes
  out.resize(DecodeGbkInto(gbk, out.data(), invalid));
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

std::size_t EncodeGbkInto(std::u16string_view utf16, char* out) {
  char* o = out;
  // Matched texts are mostly ASCII: narrow the leading ASCII run without the table.
  std::size_t ascii = 0;
  while (ascii < utf16.size() && utf16[ascii] < 0x80) *o++ = static_cast<char>(utf16[ascii++]);
  ForEachGbkCode(utf16.substr(ascii), [&o](std::uint16_t code) {
    if (code >= 0x100) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  });
  return static_cast<std::size_t>(o - out);
}

std::string EncodeGbk(std::u16string_view utf16) {
  std::string out(utf16.size() * 2, '\0');  // never more than two bytes a unit
  out.resize(EncodeGbkInto(utf16, out.data()));
  return out;
}

bool GbkHolds(char16_t unit) { return unit < 0x80 || Tables().fromUnicode[unit] != 0; }

std::size_t EncodeHeldGbkInto(std::u16string_view utf16, char* out, std::size_t* used) {
  const GbkTables& t = Tables();
  char* o = out;
  std::size_t i = 0;
  for (; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      continue;
    }
    const std::uint16_t code = t.fromUnicode[u];  // 0 for a surrogate too
    if (code == 0) break;
    if (code >= 0x100) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  }
  *used = i;
  return static_cast<std::size_t>(o - out);
}

std::size_t EncodedGbkLength(std::u16string_view utf16) {
  std::size_t length = 0;
  ForEachGbkCode(utf16, [&length](std::uint16_t code) { length += code >= 0x100 ? 2 : 1; });
  return length;
}

}  // namespace gallery::platform
