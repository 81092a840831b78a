/*
 * Small Bytes helpers that turn a count of zero or less into the empty result before building
 * anything.
 */
#include "text/library/bytes_ops.h"

#include <string>

namespace gallery {

int BytesLength(const Bytes& bytes) { return static_cast<int>(bytes.size()); }

Bytes BytesLeft(const Bytes& bytes, int n) {
  // Non-positive n is caught here because casting a negative int to size_t would give a huge
  // count. substr cuts a larger n down to the whole size.
  if (n <= 0) return Bytes();
  return Bytes(bytes.view().substr(0, static_cast<std::size_t>(n)));
}

Bytes BlankBytes(int n) {
  return n <= 0 ? Bytes() : Bytes(std::string(static_cast<std::size_t>(n), '\0'));
}

Text ReadBytesValue(const Bytes& bytes, int kind) {
  return kind == kValueKindText ? Text(bytes.view()) : Text();
}

Bytes PointerToBytes(const void* address, int n) {
  if (address == nullptr || n <= 0) return Bytes();
  return Bytes(std::string_view(static_cast<const char*>(address), static_cast<std::size_t>(n)));
}

}  // namespace gallery
