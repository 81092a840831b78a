// The album-index extraction (album-link pattern, MatchCount, every GetMatch) over a 1 MiB list
// page of 5,000 links, beside raw PCRE2 JIT matching over the page already in UTF-16; and
// DecodePageText of a 1 MiB UTF-8 page beside one plain iconv conversion of the same bytes.
// Ratios: bench/run_all.sh.

#include <benchmark/benchmark.h>
#include <iconv.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>

#include "platform/codepage.h"
#include "text/regex_matcher.h"
#include "web/charset.h"

namespace gallery::bench {
namespace {

const char kAlbumLink[] = "<li> <a href=\"/gexing/.*?.html\" title=\"";

// 5,000 album items of about 210 bytes each, as the gallery's list pages have them: a link with
// a GBK title, a thumbnail and a date.
const Text& ListPage() {
  static const Text page = [] {
    const std::string title = "\xB8\xF6\xD0\xD4\xCD\xB7\xCF\xF1";  // "个性头像"
    std::string html = "<html><head><meta charset=\"gb2312\"></head><body><ul>\r\n";
    for (int id = 0; id < 5000; ++id) {
      const std::string n = std::to_string(100000 + id);
      html += "<li> <a href=\"/gexing/" + n + ".html\" title=\"" + title + n + "\"><img src=\"" +
              "http://pic.example/thumb/" + n + ".jpg\" alt=\"" + title + "\"/></a>" +
              "<span class=\"date\">2026-12-01</span></li>\r\n";
    }
    html.resize(1 << 20, ' ');
    return Text(html);
  }();
  return page;
}

void BM_AlbumIndex(benchmark::State& state) {
  for (auto _ : state) {
    RegexMatcher matcher;
    matcher.Match(kAlbumLink, ListPage());
    for (int i = 1; i <= matcher.MatchCount(); ++i) benchmark::DoNotOptimize(matcher.GetMatch(i));
  }
}

void BM_AlbumIndexBaselinePcre2(benchmark::State& state) {
  const std::u16string subject = platform::GbkToUtf16(ListPage().view());
  const std::u16string pattern = platform::GbkToUtf16(kAlbumLink);
  int error;
  PCRE2_SIZE offset;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, nullptr);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  for (auto _ : state) {
    int count = 0;
    for (PCRE2_SIZE start = 0;
         pcre2_jit_match(code, text, subject.size(), start, 0, data, nullptr) > 0; ++count) {
      start = pcre2_get_ovector_pointer(data)[1];
    }
    benchmark::DoNotOptimize(count);
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}

// A UTF-8 page of 1 MiB: markup with Chinese text, the way a modern gallery page looks.
const Bytes& Utf8Page() {
  static const Bytes page = [] {
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    while (html.size() < (1 << 20)) html += "<p>个性头像，可爱的图片 avatar-pictures 2026</p>\n";
    return Bytes(html);
  }();
  return page;
}

void BM_DecodePage(benchmark::State& state) {
  const Text pageText(Utf8Page().view());
  for (auto _ : state) benchmark::DoNotOptimize(DecodePageText(Utf8Page(), pageText));
}

void BM_DecodePageBaselineIconv(benchmark::State& state) {
  const std::string& in = Utf8Page().str();
  iconv_t cd = iconv_open("CP936", "UTF-8");
  for (auto _ : state) {
    std::string out(in.size() * 2, '\0');
    char* inPtr = const_cast<char*>(in.data());
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.resize(out.size() - outLeft);
    benchmark::DoNotOptimize(out);
  }
  iconv_close(cd);
}

BENCHMARK(BM_AlbumIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumIndexBaselinePcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePageBaselineIconv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gallery::bench

BENCHMARK_MAIN();
