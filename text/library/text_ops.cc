#include "text/library/text_ops.h"

#include <string>

namespace gallery {

Text CharFromCode(int code) { return Text(std::string(1, static_cast<char>(code & 0xFF))); }

Text BlankText(int n) {
  return n <= 0 ? Text() : Text(std::string(static_cast<std::size_t>(n), ' '));
}

}  // namespace gallery
