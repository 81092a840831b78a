// FindText, ReplaceSubtext and SplitText over list pages of 1 and 8 MiB, each beside a baseline
// that ignores characters (memmem, std::string_view::find) on the same input in the same run.
// bench/ratios.py turns the output into the ratios that matter: ours against the baseline, and
// 8 MiB against 1 MiB (linear scanning gives about 8).

#include <benchmark/benchmark.h>
#include <string.h>

#include <string_view>

#include "bench/page_text.h"
#include "text/text_ops.h"

namespace gallery::bench {
namespace {

const Text& Page(std::size_t mib) {
  static const Text one(MakeListPage(1 << 20));
  static const Text eight(MakeListPage(8 << 20));
  return mib == 1 ? one : eight;
}

// A needle that is absent, so every search reads the whole page.
const char kMissing[] = "<li> <a href=\"/gexing/0.html\"";

void BM_FindText(benchmark::State& state) {
  const Text& page = Page(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(FindText(page, kMissing));
  state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_FindBaselineMemmem(benchmark::State& state) {
  const Text& page = Page(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        memmem(page.view().data(), page.view().size(), kMissing, sizeof kMissing - 1));
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_ReplaceSubtext(benchmark::State& state) {
  const Text& page = Page(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReplaceSubtext(page, "src=\"", "", {}, {}, true));
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_ReplaceBaselineFind(benchmark::State& state) {
  const std::string_view page = Page(state.range(0)).view();
  const std::string_view sub = "src=\"";
  for (auto _ : state) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = page.find(sub, pos)) != std::string_view::npos;
         pos = hit + sub.size()) {
      out.append(page.substr(pos, hit - pos));
    }
    out.append(page.substr(pos));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_SplitText(benchmark::State& state) {
  const Text& page = Page(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(SplitText(page, Text("\r\n")));
  state.SetBytesProcessed(state.iterations() * page.size());
}

void BM_SplitBaselineFind(benchmark::State& state) {
  const std::string_view page = Page(state.range(0)).view();
  for (auto _ : state) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = page.find("\r\n", pos)) != std::string_view::npos; pos = hit + 2) {
      pieces.emplace_back(page.substr(pos, hit - pos));
    }
    if (pos < page.size()) pieces.emplace_back(page.substr(pos));
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}

BENCHMARK(BM_FindText)->Arg(1)->Arg(8);
BENCHMARK(BM_FindBaselineMemmem)->Arg(1)->Arg(8);
BENCHMARK(BM_ReplaceSubtext)->Arg(1)->Arg(8);
BENCHMARK(BM_ReplaceBaselineFind)->Arg(1)->Arg(8);
BENCHMARK(BM_SplitText)->Arg(1)->Arg(8);
BENCHMARK(BM_SplitBaselineFind)->Arg(1)->Arg(8);

}  // namespace
}  // namespace gallery::bench

BENCHMARK_MAIN();
