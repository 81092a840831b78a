#pragma once

// Library surface: operations on Bytes that the program itself never calls, kept and tested for
// other callers in gallery_text_library, which only the tests link.

#include "text/text.h"

namespace gallery {

// The number of bytes; 0 for the empty Bytes.
[[nodiscard]] int BytesLength(const Bytes& bytes);
// The first n bytes; all of them when n is larger; empty when n <= 0.
[[nodiscard]] Bytes BytesLeft(const Bytes& bytes, int n);
// n zero bytes; empty when n <= 0.
[[nodiscard]] Bytes BlankBytes(int n);

// The kind of value ReadBytesValue reads; only Text is ever needed.
inline constexpr int kValueKindText = 10;

// The value of the given kind stored in bytes. For kValueKindText: the bytes up to the first zero
// byte, as Text. Other kinds are not supported and give the empty Text.
[[nodiscard]] Text ReadBytesValue(const Bytes& bytes, int kind);

// A copy of the n bytes at address (the caller guarantees they are readable); empty when n <= 0
// or address is null.
[[nodiscard]] Bytes PointerToBytes(const void* address, int n);

}  // namespace gallery
