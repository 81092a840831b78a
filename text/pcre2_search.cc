#include "text/pcre2_search.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <vector>

namespace gallery {
namespace {

// Work limits per search, far above what a real page needs (each match costs about as many steps
// as the text it passes over), far below what a pathological search would take.
// JIT code counts its own way and stays fast on the searches that make the interpreter slow.
constexpr std::uint32_t kMatchLimit = 20'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::size_t kJitStackMax = 1 << 20;
// The interpreter restarts its match and depth counts at every position it tries a match from, so
// they alone let a lazy ".*?" that fails at the end of a long line cost (starts x line length):
// 33 s for "src=\".*?\"/>" over 200,000 units of "src=\"a>". Its whole search is held to this many
// steps instead, counted with a callout before every item of the pattern: about half a second.
constexpr std::uint64_t kInterpreterSteps = 40'000'000;

// PCRE2 objects are freed with their own *_free functions, which accept null.
struct CodeFree {
  void operator()(const pcre2_code* p) const { pcre2_code_free(const_cast<pcre2_code*>(p)); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

using Code = std::shared_ptr<const pcre2_code>;

// JIT compilation costs more than it saves on short subjects (a page head, a header line).
constexpr std::size_t kJitFromUnits = 16 * 1024;

// Pattern syntax as VBScript reads it where PCRE2 differs by default: "$" outside multiline mode
// only at the very end, "\uXXXX" a character, a back-reference to a group that took no part
// matches the empty text.
constexpr std::uint32_t kSyntax =
    PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF;

struct Compiled {
  Code code;
  bool jit = false;  // false: interpreter code, with a callout before every item
};

Code CompileWith(const std::u16string& pattern, SearchOptions options, std::uint32_t flags) {
  std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
      pcre2_compile_context_create(nullptr));
  if (!context) return nullptr;
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  flags |= kSyntax;
  if (options.ignoreCase) flags |= PCRE2_CASELESS;
  if (options.multiline) flags |= PCRE2_MULTILINE;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                            &error, &errorOffset, context.get()),
              CodeFree());
}

// JIT code when asked for and the JIT compiler takes the pattern; otherwise code for the
// interpreter, which counts its steps through callouts.
Compiled Compile(const std::u16string& pattern, SearchOptions options, bool useJit) {
  if (useJit) {
    Code code = CompileWith(pattern, options, 0);
    if (!code) return {};
    if (pcre2_jit_compile(const_cast<pcre2_code*>(code.get()), PCRE2_JIT_COMPLETE) == 0) {
      return {code, true};
    }
  }
  return {CompileWith(pattern, options, PCRE2_AUTO_CALLOUT), false};
}

// The patterns compiled last on this thread. The program runs the same few patterns over and over
// (every page's charset, every album page's pictures), so compiling each once per thread is enough.
struct CachedCode {
  std::u16string pattern;
  std::uint32_t key = 0;
  Compiled compiled;
};
constexpr std::size_t kCacheSize = 8;
thread_local std::vector<CachedCode> compiledCache;

Compiled CompileCached(const std::u16string& pattern, SearchOptions options, bool useJit) {
  const std::uint32_t key =
      (options.ignoreCase ? 1u : 0u) | (options.multiline ? 2u : 0u) | (useJit ? 4u : 0u);
  for (const CachedCode& entry : compiledCache) {
    if (entry.key == key && entry.pattern == pattern) return entry.compiled;
  }
  Compiled compiled = Compile(pattern, options, useJit);
  if (!compiled.code) return compiled;
  if (compiledCache.size() == kCacheSize) compiledCache.erase(compiledCache.begin());
  compiledCache.push_back({pattern, key, compiled});
  return compiled;
}

// Counts the interpreter's steps over a whole search; a callout that returns a negative number
// ends the match with that error.
int CountStep(pcre2_callout_block* /*block*/, void* steps) {
  auto* left = static_cast<std::uint64_t*>(steps);
  if (*left == 0) return PCRE2_ERROR_MATCHLIMIT;
  --*left;
  return 0;
}

// Where to look after a match that ended at `end`: an empty match moves on by one character
// (both units of a surrogate pair) so the search always advances.
std::size_t NextStart(const std::u16string& subject, std::size_t start, std::size_t end) {
  if (end > start) return end;
  if (end < subject.size() && subject[end] >= 0xD800 && subject[end] <= 0xDBFF) return end + 2;
  return end + 1;
}

void ReadMatch(pcre2_match_data* data, SearchResult& result) {
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  for (std::size_t i = 0; i <= result.captureCount; ++i) {
    const PCRE2_SIZE start = ovector[2 * i];
    result.spans.push_back(start == PCRE2_UNSET ? SearchResult::Span{}
                                                : SearchResult::Span{start, ovector[2 * i + 1]});
  }
}

}  // namespace

std::optional<SearchResult> SearchAll(const std::u16string& pattern, const std::u16string& subject,
                                      SearchOptions options) {
  const bool useJit = options.allowJit && subject.size() >= kJitFromUnits;
  const Compiled compiled = CompileCached(pattern, options, useJit);
  const Code& code = compiled.code;
  if (!code) return std::nullopt;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(
      pcre2_match_context_create(nullptr));
  std::unique_ptr<pcre2_jit_stack, JitStackFree> jitStack(
      compiled.jit ? pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr) : nullptr);
  if (!data || !context) return std::nullopt;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  if (jitStack) pcre2_jit_stack_assign(context.get(), nullptr, jitStack.get());
  std::uint64_t stepsLeft = kInterpreterSteps;
  if (!compiled.jit) pcre2_set_callout(context.get(), CountStep, &stepsLeft);

  SearchResult result;
  std::uint32_t groups = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  result.captureCount = groups;
  const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  // PCRE2 checks that the subject is valid UTF-16 on every call unless told not to, which would
  // read the whole subject once per match: check it on the first call at most.
  std::uint32_t matchFlags = options.subjectIsValid ? PCRE2_NO_UTF_CHECK : 0;
  for (std::size_t start = 0; start <= subject.size(); matchFlags |= PCRE2_NO_UTF_CHECK) {
    const int rc =
        pcre2_match(code.get(), text, subject.size(), start, matchFlags, data.get(), context.get());
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) return std::nullopt;  // work limit or another engine failure
    ReadMatch(data.get(), result);
    if (!options.global) break;
    const SearchResult::Span whole = result.At(result.MatchCount() - 1, 0);
    start = NextStart(subject, whole.start, whole.end);
  }
  return result;
}

bool HasJit() {
  std::uint32_t jit = 0;
  return pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit == 1;
}

}  // namespace gallery
