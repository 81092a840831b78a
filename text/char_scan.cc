#include "text/char_scan.h"

#include <string.h>

#include "platform/ascii_case.h"

namespace gallery {
namespace {

constexpr std::size_t kMemmemFrom = 8;

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Both bytes of a two-byte character compare exactly: its second byte may look like a letter
  // ("\xB0" "A" and "\xB0" "a" are two different characters). Equal lead bytes keep both texts on
  // the same character grid.
  for (std::size_t i = 0; i < a.size(); i += CharLength(a, i)) {
    if (CharLength(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (platform::AsciiLower(a[i]) != platform::AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

std::size_t CharScanner::Next(std::size_t origin) {
  if (sub_.empty() || origin >= text_.size()) return std::string_view::npos;
  return ignoreCase_ ? NextIgnoringCase(origin) : NextExact(origin);
}

std::size_t CharScanner::NextIgnoringCase(std::size_t origin) const {
  for (std::size_t pos = origin; text_.size() - pos >= sub_.size(); pos += CharLength(text_, pos)) {
    if (EqualsIgnoringCase(text_.substr(pos, sub_.size()), sub_)) return pos;
  }
  return std::string_view::npos;
}

std::size_t CharScanner::NextExact(std::size_t origin) {
  known_ = origin;
  std::size_t from = origin;
  while (text_.size() - from >= sub_.size()) {
    const std::size_t candidate = FindBytes(from);
    if (candidate == std::string_view::npos) return candidate;
    if (StartsCharacter(origin, candidate)) return candidate;
    from = candidate + 1;
  }
  return std::string_view::npos;
}

std::size_t CharScanner::FindBytes(std::size_t from) const {
  // memmem's per-call set-up outweighs its speed when a short sub occurs every few hundred bytes
  // (separators, attribute markers); a first-byte scan with memchr is cheaper there.
  if (sub_.size() < kMemmemFrom) return text_.find(sub_, from);
  const void* hit = memmem(text_.data() + from, text_.size() - from, sub_.data(), sub_.size());
  return hit ? static_cast<const char*>(hit) - text_.data() : std::string_view::npos;
}

bool CharScanner::StartsCharacter(std::size_t origin, std::size_t candidate) {
  // Walk back to the nearest resynchronisation point after the last known character start: a byte
  // preceded by two bytes below 0x80 always starts a character, whatever came before them.
  std::size_t start = candidate;
  while (start > known_ &&
         !(start >= origin + 2 && !IsLeadByte(text_[start - 1]) && !IsLeadByte(text_[start - 2]))) {
    --start;
  }
  while (start < candidate) start += CharLength(text_, start);
  known_ = start;
  return start == candidate;
}

}  // namespace gallery
