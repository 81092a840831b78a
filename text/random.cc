/*
 * Keeps one generator state per thread: SetRandomSeed sets it, and RandomNumber advances it
 * through Draw.
 */
#include "text/random.h"

#include <algorithm>
#include <atomic>

#include "platform/tick_count.h"

namespace gallery {
namespace {

// Each new thread starts at 1, so threads that are never seeded repeat one sequence.
thread_local std::uint32_t generatorState = 1;
// Shared by all threads; relaxed is enough, the counter only has to differ between calls.
std::atomic<std::uint32_t> seedCounter{0};

int Draw() {
  generatorState = generatorState * 214013u + 2531011u;
  return static_cast<int>((generatorState >> 16) & 0x7FFF);
}

}  // namespace

void SetRandomSeed(std::optional<std::uint32_t> seed) {
  if (seed) {
    generatorState = *seed;
    return;
  }
  const std::uint32_t counter = seedCounter.load(std::memory_order_relaxed);
  const std::uint32_t value = platform::TickCount() + counter;
  generatorState = value;
  // Grows by 100 to 355, taken from the seed's low byte, so the next unseeded call sees another
  // counter.
  seedCounter.fetch_add((value & 0xFF) + 100, std::memory_order_relaxed);
}

int RandomNumber(std::optional<int> low, std::optional<int> high) {
  int lo = std::max(low.value_or(0), 0);
  int hi = std::max(high.value_or(2147483647), 0);
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) return lo;
  // Capped so that range + 1 cannot overflow when lo is 0 and hi is 2147483647.
  const int range = std::min(hi - lo, 2147483646);
  return lo + Draw() % (range + 1);
}

}  // namespace gallery
