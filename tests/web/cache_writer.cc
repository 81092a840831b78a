// Stores entries into a disk cache in a loop, as another process of the program would:
//   cache_writer FOLDER WRITER COUNT ROUNDS [PROGRESS_FD]
// Each round stores addresses 0 … COUNT−1; a byte goes to PROGRESS_FD after each store. ROUNDS 0
// means until killed. Exits 0 after the rounds, 2 when the cache cannot be opened.
// A program of its own rather than a fork of the test: the test process has threads running, and
// a forked child of a threaded process may find a lock held forever.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/web/cache_entries.h"
#include "web/disk_cache.h"

int main(int argc, char** argv) {
  using namespace gallery::testing;
  if (argc < 5) return 64;
  const int writer = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  const int rounds = std::atoi(argv[4]);
  const int progress = argc > 5 ? std::atoi(argv[5]) : -1;
  auto cache = gallery::DiskCache::Open(argv[1], 8 << 20);
  if (!cache) return 2;
  for (int round = 0; rounds == 0 || round < rounds; ++round) {
    for (int i = 0; i < count; ++i) {
      const std::string url = WriterUrl(i);
      cache->Store(url, kCacheLines, kCacheAgent,
                   Response(BodyFor(url, writer, WriterBodySize(i))));
      if (progress >= 0 && write(progress, "x", 1) != 1) return 1;
    }
  }
  return 0;
}
