#pragma once

#include <cstddef>
#include <string_view>

namespace gallery {

// Finding a sub-text in GBK text character by character: a byte of 0x80 or above starts a
// two-byte character, any other byte is a character by itself, and a match may only begin where
// a character begins, counted from the scan's origin. Scans start at any byte, even the second
// byte of a character, and step on from there.

// True when `byte` is the first byte of a two-byte character.
[[nodiscard]] inline bool IsLeadByte(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// The number of bytes the character at `pos` spans (1 or 2; 1 when a lead byte ends `text`).
[[nodiscard]] inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

// True when `a` and `b` are equal with the single-byte letters A-Z and a-z folded together; the
// bytes of two-byte characters (counted from the start of `a`) compare exactly.
[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Finds `sub` in `text` at a character start of the scan that begins at `origin`: Next(origin)
// is the 0-based byte offset of the first such occurrence, or npos (always npos for an empty sub).
// CharScanner("\xD6\xD0" "ab", "\xD0" "a", false).Next(0) is npos, since that "\xD0" is the
// second byte of "中"; CharScanner("\xD6\xD0" "ab", "ab", false).Next(0) is 2.
//
// Exact searches run at the speed of a plain byte search: candidates come from a byte search and
// are checked against the character grid, which is resynchronised at every pair of bytes below 0x80
// (the byte after such a pair always starts a character), so the total work stays linear.
class CharScanner {
 public:
  CharScanner(std::string_view text, std::string_view sub, bool ignoreCase)
      : text_(text), sub_(sub), ignoreCase_(ignoreCase) {}

  // The first occurrence at or after `origin`, where `origin` starts a character of the scan.
  [[nodiscard]] std::size_t Next(std::size_t origin);

 private:
  [[nodiscard]] std::size_t NextExact(std::size_t origin);
  [[nodiscard]] std::size_t NextIgnoringCase(std::size_t origin) const;
  [[nodiscard]] std::size_t FindBytes(std::size_t from) const;
  [[nodiscard]] bool StartsCharacter(std::size_t origin, std::size_t candidate);

  std::string_view text_;
  std::string_view sub_;
  bool ignoreCase_;
  // A character start of the current scan at or before the last candidate checked.
  std::size_t known_ = 0;
};

}  // namespace gallery
