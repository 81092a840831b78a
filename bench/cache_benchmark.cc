// Where the disk cache keeps bodies: in the index's rows or in files of their own, for an album's
// seventeen pictures of one size, stored (a first visit) and found again (a restart). The cache's
// threshold (kInlineBodyBytes, 16 KB) comes from these figures. Measured here: storing costs less
// in files at every size (twice as fast at 16 KB, four times for a 270 KB photo: a row's body is
// written twice, to the WAL and at its checkpoint); finding costs less in rows up to 16 KB (about
// 15% for the site's 8 KB avatars, one file less to open each) and the same near 64 KB, after
// which files win. Restarts read more often than first visits write, so avatars go in rows.
//
// Each benchmark works in a fresh folder under $TMPDIR (else /tmp); point TMPDIR at the disk the
// cache will live on to measure it. Nothing is flushed to disk by either way: SQLite's WAL with
// synchronous=NORMAL syncs at checkpoints only, and body files are never synced (the checksum
// finds what a power loss damaged).
//
//   build/release/bench/cache_benchmark --benchmark_filter=Find

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/scoped_temp_dir.h"
#include "web/disk_cache.h"

namespace gallery::bench {
namespace {

constexpr int kPictures = 17;
const std::vector<std::string> kLines = {"Accept: */*"};

std::string Body(std::size_t size, int n) {
  std::string body(size, '\0');
  std::uint32_t state = static_cast<std::uint32_t>(n) + 1;
  for (char& b : body) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return body;
}

std::string Url(int n) { return "http://pictures.example/album/" + std::to_string(n) + ".jpg"; }

// In rows: every body inline; in files: none.
std::size_t InlineBytes(bool rows) { return rows ? std::numeric_limits<std::size_t>::max() : 0; }

void StoreAlbum(benchmark::State& state, bool rows) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<CachedResponse> album(kPictures);
  for (int n = 0; n < kPictures; ++n) {
    album[n].fields = {{"Content-Type", "image/jpeg"}, {"ETag", "W/" + std::to_string(n)}};
    album[n].body = Body(size, n);
  }
  testing::ScopedTempDir folder;
  auto cache = DiskCache::Open(folder.path(), std::int64_t{1} << 40, InlineBytes(rows));
  int round = 0;
  for (auto _ : state) {
    // New addresses each round, as a first visit of a new album.
    for (int n = 0; n < kPictures; ++n) {
      cache->Store(Url(round * kPictures + n), kLines, "bench", album[n]);
    }
    ++round;
  }
  state.SetBytesProcessed(state.iterations() * kPictures * static_cast<std::int64_t>(size));
}

void FindAlbum(benchmark::State& state, bool rows) {
  const auto size = static_cast<std::size_t>(state.range(0));
  testing::ScopedTempDir folder;
  auto cache = DiskCache::Open(folder.path(), std::int64_t{1} << 40, InlineBytes(rows));
  for (int n = 0; n < kPictures; ++n) {
    CachedResponse response;
    response.fields = {{"Content-Type", "image/jpeg"}};
    response.body = Body(size, n);
    cache->Store(Url(n), kLines, "bench", response);
  }
  for (auto _ : state) {
    for (int n = 0; n < kPictures; ++n) {
      auto hit = cache->Find(Url(n), kLines, "bench");
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetBytesProcessed(state.iterations() * kPictures * static_cast<std::int64_t>(size));
}

void BM_CacheStoreRows(benchmark::State& state) { StoreAlbum(state, true); }
void BM_CacheStoreFiles(benchmark::State& state) { StoreAlbum(state, false); }
void BM_CacheFindRows(benchmark::State& state) { FindAlbum(state, true); }
void BM_CacheFindFiles(benchmark::State& state) { FindAlbum(state, false); }

// An avatar, sizes around the threshold, a photo, a large photo.
#define SIZES \
  Arg(8 << 10)->Arg(16 << 10)->Arg(32 << 10)->Arg(64 << 10)->Arg(270 << 10)->Arg(4 << 20)
BENCHMARK(BM_CacheStoreRows)->SIZES;
BENCHMARK(BM_CacheStoreFiles)->SIZES;
BENCHMARK(BM_CacheFindRows)->SIZES;
BENCHMARK(BM_CacheFindFiles)->SIZES;

}  // namespace
}  // namespace gallery::bench

BENCHMARK_MAIN();
