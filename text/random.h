#pragma once

#include <cstdint>
#include <optional>

namespace gallery {

// Each thread draws from its own 15-bit linear congruential generator, which starts from seed 1:
// state = state * 214013 + 2531011 (mod 2^32), and a draw is (state >> 16) & 0x7FFF.

// Seeds the calling thread's generator. Without a seed it uses the millisecond tick count plus a
// process-wide counter that grows after every such call, so two calls within one tick still seed
// differently.
void SetRandomSeed(std::optional<std::uint32_t> seed = {});

// A number from low (default 0) to high (default 2147483647); negative bounds count as 0 and the
// bounds are put in order. Equal bounds return that value without a draw. A draw never exceeds
// 32767, so a wider range yields only low ... low + 32767.
[[nodiscard]] int RandomNumber(std::optional<int> low = {}, std::optional<int> high = {});

}  // namespace gallery
