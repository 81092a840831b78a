#pragma once

#include <cstdint>

namespace gallery::platform {

// Milliseconds of a monotonic clock, cut to 32 bits (it wraps after about 49.7 days).
[[nodiscard]] std::uint32_t TickCount();

}  // namespace gallery::platform
