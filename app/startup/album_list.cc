/*
 * Turns album list values into one list of album ids. Each value is split at commas, each item is
 * trimmed of spaces, and an item of digits around a dash is expanded as a numeric range. Ids keep
 * their first-seen order with duplicates dropped, and the whole list is capped at
 * kMostListedAlbums. The first refused item empties the list and sets its error.
 */
#include "app/startup/album_list.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "app/startup/message_quote.h"
#include "app/startup/start_words.h"
#include "platform/page_to_gbk.h"

namespace gallery {
namespace {

std::string_view Trimmed(std::string_view item) {
  while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return item;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::uint64_t> Number(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// n written with at least `width` digits.
std::string Padded(std::uint64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

class Reader {
 public:
  // Adds an item's albums; false, with error set, when it is refused.
  bool Add(std::string_view item) {
    if (item.empty()) return Refuse(gallery::StartWords::Tr("an empty item in the album list"));
    for (const char c : item) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        return Refuse(gallery::StartWords::Tr("a control character in album id %1",
                                              QuoteForMessage(std::string(item))));
      }
    }
    const std::size_t dash = item.find('-');
    if (dash != std::string_view::npos) {
      const std::string_view from = Trimmed(item.substr(0, dash));
      const std::string_view to = Trimmed(item.substr(dash + 1));
      // A dash without digits on both sides, as in "abc-def", leaves the whole item as one id.
      if (AllDigits(from) && AllDigits(to)) return AddRange(item, from, to);
    }
    // Only a single id goes through the GBK conversion; range ids are ASCII digits.
    return AddId(platform::Utf8PageToGbk(item));
  }

  AlbumList Take() { return std::move(list_); }

 private:
  bool AddRange(std::string_view item, std::string_view from, std::string_view to) {
    const std::optional<std::uint64_t> first = Number(from);
    const std::optional<std::uint64_t> last = Number(to);
    // The unsigned difference also wraps for a range that counts down, so that case is told apart
    // first; a bound too big for uint64 is refused as too many albums.
    if (!first || !last || *last - *first >= kMostListedAlbums) {
      if (first && last && *last < *first) return CountsDown(item);
      return TooMany();
    }
    if (*last < *first) return CountsDown(item);
    // Zero padding is kept only when the first bound starts with 0 and has more than one digit:
    // "007-010" gives 007 to 010, while "7-10" gives 7 to 10.
    const std::size_t width = from.size() > 1 && from.front() == '0' ? from.size() : 0;
    for (std::uint64_t n = *first;; ++n) {
      if (!AddId(Padded(n, width))) return false;
      // Testing n == last before the increment lets a range end at the largest uint64 without
      // wrapping.
      if (n == *last) return true;
    }
  }

  bool AddId(std::string id) {
    // A repeated id is skipped before the cap check, so duplicates never count towards the cap.
    if (!seen_.insert(id).second) return true;
    if (list_.ids.size() >= kMostListedAlbums) return TooMany();
    list_.ids.emplace_back(std::move(id));
    return true;
  }

  bool CountsDown(std::string_view item) {
    return Refuse(
        gallery::StartWords::Tr("the range %1 counts down", QuoteForMessage(std::string(item))));
  }
  bool TooMany() {
    return Refuse(gallery::StartWords::Tr("more than %1 albums in the album list",
                                          std::to_string(kMostListedAlbums)));
  }
  bool Refuse(std::string why) {
    list_.ids.clear();
    list_.error = std::move(why);
    return false;
  }

  AlbumList list_;
  std::set<std::string> seen_;
};

}  // namespace

AlbumList ReadAlbumLists(const std::vector<std::string>& values) {
  Reader reader;
  for (const std::string& value : values) {
    std::string_view rest = value;
    while (true) {
      const std::size_t comma = rest.find(',');
      // An empty item, as from "a,,b" or a trailing comma, is refused.
      if (!reader.Add(Trimmed(rest.substr(0, comma)))) return reader.Take();
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return reader.Take();
}

}  // namespace gallery
