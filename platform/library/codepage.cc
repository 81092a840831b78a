#include "platform/library/codepage.h"

#include <algorithm>

#include "platform/codepage.h"

namespace gallery::platform {
namespace {

// false when any character could not be converted exactly; ASCII is the same bytes in both.
bool ConvertExact(std::string_view input, const char* from, const char* to, std::string* output) {
  if (std::all_of(input.begin(), input.end(), [](char c) { return (c & 0x80) == 0; })) {
    output->assign(input);
    return true;
  }
  bool lossy = false;
  return ConvertCharset(input, from, to, output, &lossy) && !lossy;
}

}  // namespace

bool GbkToUtf8Exact(std::string_view gbk, std::string* utf8) {
  return ConvertExact(gbk, "CP936", "UTF-8", utf8);
}

bool Utf8ToGbkExact(std::string_view utf8, std::string* gbk) {
  return ConvertExact(utf8, "UTF-8", "CP936", gbk);
}

}  // namespace gallery::platform
