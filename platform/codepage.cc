#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/gbk_codec.h"
#include "platform/utf8_decode.h"

namespace gallery::platform {
namespace {

constexpr const char* kGbk = "CP936";
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Owns an iconv descriptor; iconv_close must be called exactly once for each successful open.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  [[nodiscard]] bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  [[nodiscard]] iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// ASCII text is the same bytes in GBK and UTF-8.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

bool IsUtf16(const char* charset) {
  return AsciiStartsWithIgnoringCase(charset, "UTF-16") ||
         AsciiStartsWithIgnoringCase(charset, "UCS-2");
}

bool IsUtf8(const char* charset) {
  const std::string_view name(charset);
  return (name.size() == 5 && AsciiStartsWithIgnoringCase(name, "UTF-8")) ||
         (name.size() == 4 && AsciiStartsWithIgnoringCase(name, "UTF8"));
}

// The length of a well-formed UTF-8 sequence at `in` (1 when it is not well formed), so that a
// character the target cannot hold becomes one "?" rather than one per byte.
std::size_t Utf8SequenceLength(const char* in, std::size_t left) {
  const auto lead = static_cast<unsigned char>(in[0]);
  const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (n > left) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// How many input bytes to step over when the character at `in` cannot be converted.
std::size_t SkipWidth(const char* in, std::size_t left, const char* from) {
  if (IsUtf8(from)) return Utf8SequenceLength(in, left);
  if (!IsUtf16(from)) return 1;
  if (left < 2) return left;
  char16_t unit;
  std::memcpy(&unit, in, 2);
  const bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
  return highSurrogate && left >= 4 ? 4 : 2;
}

// "?" in the target charset.
std::string QuestionMark(const char* to) {
  std::string mark;
  IconvHandle cd(to, "ASCII");
  if (!cd.valid()) return "?";
  char in[] = "?";
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    return "?";
  }
  return std::string(out, outPtr);
}

// Between GBK and UTF-8 (from and to), lossy as ConvertCharset; ASCII text is the same bytes in
// both and is copied as it is.
std::string ConvertAsciiAware(std::string_view input, const char* from, const char* to) {
  if (IsAscii(input)) return std::string(input);
  std::string output;
  return ConvertCharset(input, from, to, &output) ? output : std::string();
}

}  // namespace

bool ConvertCharset(std::string_view input, const char* from, const char* to, std::string* output,
                    bool* lossy) {
  IconvHandle cd(to, from);
  if (!cd.valid()) return false;
  const std::string mark = QuestionMark(to);
  std::string out;
  out.reserve(input.size() * 2 + 16);
  char* in = const_cast<char*>(input.data());  // iconv's signature is not const-correct
  std::size_t inLeft = input.size();
  bool replaced = false;
  char buffer[16384];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr);
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: the character at `in` cannot be converted; put a "?" and go on.
    const std::size_t skip = errno == EINVAL ? inLeft : SkipWidth(in, inLeft, from);
    in += skip;
    inLeft -= skip;
    out += mark;
    replaced = true;
  }
  // Flush any shift state the target charset keeps.
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, outPtr);
  *output = std::move(out);
  if (lossy) *lossy = replaced;
  return true;
}

std::u16string GbkToUtf16(std::string_view gbk) { return DecodeGbk(gbk); }

std::string Utf16ToGbk(std::u16string_view utf16) { return EncodeGbk(utf16); }

bool ConvertToUtf16(std::string_view input, const char* from, std::u16string* output) {
  if (IsUtf8(from)) {
    *output = DecodeUtf8(input);
    return true;
  }
  std::string bytes;
  if (!ConvertCharset(input, from, kUtf16, &bytes)) return false;
  output->assign(bytes.size() / 2, u'\0');
  std::memcpy(output->data(), bytes.data(), output->size() * 2);
  return true;
}

std::string GbkToUtf8(std::string_view gbk) { return ConvertAsciiAware(gbk, kGbk, kUtf8); }

std::string Utf8ToGbk(std::string_view utf8) { return ConvertAsciiAware(utf8, kUtf8, kGbk); }

}  // namespace gallery::platform
