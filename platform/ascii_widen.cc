/*
 * Widens leading bytes below 0x80 to UTF-16 a block at a time: with SSE2 by pairing each byte with
 * a zero byte, otherwise by testing eight high bits at once.
 */
#include "platform/ascii_widen.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gallery::platform {

std::size_t WidenAsciiRun(const unsigned char* in, std::size_t n, char16_t* out) {
  std::size_t done = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  while (done + 16 <= n) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 8), _mm_unpackhi_epi8(bytes, zero));
    // Stores come before the test; movemask sets bit k for a byte from 0x80 up, so a high byte at
    // index 5 returns done + 5.
    const int high = _mm_movemask_epi8(bytes);
    if (high != 0) return done + static_cast<std::size_t>(__builtin_ctz(high));
    done += 16;
  }
#else
  while (done + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, in + done, 8);
    if (word & 0x8080808080808080ull) break;
    for (int k = 0; k < 8; ++k) out[done + k] = in[done + k];
    done += 8;
  }
#endif
  return done;
}

}  // namespace gallery::platform
