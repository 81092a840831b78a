#include "text/library/number_text.h"

#include <cstdio>
#include <string>

#include "text/number_text.h"

namespace gallery {

Text ToText(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.13g", value);
  std::string out(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  // glibc writes at least two exponent digits; this number form always has three.
  const std::size_t e = out.find('e');
  if (e != std::string::npos && e + 2 < out.size()) {
    const std::size_t digits = out.size() - (e + 2);
    if (digits < 3) out.insert(e + 2, 3 - digits, '0');
  }
  return Text(std::move(out));
}

int BitOr(std::initializer_list<int> values) {
  int result = 0;
  for (int v : values) result |= v;
  return result;
}

}  // namespace gallery
