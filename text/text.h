#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gallery {

// A byte string in code page 936 (GBK) that never holds a zero byte. Lengths and positions count
// bytes; the operations in text_ops.h number positions from 1. Building a Text from bytes that
// contain a zero keeps only what comes before the first zero, so the invariant can never break.
// The empty Text is the only "absent" Text: Text() == Text("").
class Text {
 public:
  Text() = default;
  Text(const char* bytes) : Text(bytes ? std::string_view(bytes) : std::string_view()) {}  // NOLINT
  Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}              // NOLINT
  explicit Text(std::string&& bytes) : bytes_(std::move(bytes)) {
    if (auto zero = bytes_.find('\0'); zero != std::string::npos) bytes_.resize(zero);
  }

  [[nodiscard]] std::string_view view() const { return bytes_; }
  [[nodiscard]] const std::string& str() const { return bytes_; }
  [[nodiscard]] const char* c_str() const { return bytes_.c_str(); }
  [[nodiscard]] int size() const { return static_cast<int>(bytes_.size()); }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }

  Text& operator+=(const Text& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend Text operator+(Text a, const Text& b) { return a += b; }
  friend bool operator==(const Text& a, const Text& b) = default;
  friend auto operator<=>(const Text& a, const Text& b) = default;

 private:
  std::string bytes_;
};

// A counted sequence of bytes of any value, zero bytes included.
class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] std::string_view view() const { return bytes_; }
  [[nodiscard]] const std::string& str() const { return bytes_; }
  [[nodiscard]] const unsigned char* data() const {
    return reinterpret_cast<const unsigned char*>(bytes_.data());
  }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }

  Bytes& operator+=(const Bytes& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend Bytes operator+(Bytes a, const Bytes& b) { return a += b; }
  friend bool operator==(const Bytes& a, const Bytes& b) = default;

 private:
  std::string bytes_;
};

// The pieces SplitText returns, numbered from 1. Reading outside 1 … Count() gives the empty Text.
class TextArray {
 public:
  TextArray() = default;
  explicit TextArray(std::vector<Text> items) : items_(std::move(items)) {}

  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] Text At(int oneBased) const {
    if (oneBased < 1 || oneBased > Count()) return Text();
    return items_[oneBased - 1];
  }
  void Append(Text item) { items_.push_back(std::move(item)); }
  [[nodiscard]] const std::vector<Text>& items() const { return items_; }
  [[nodiscard]] auto begin() const { return items_.begin(); }
  [[nodiscard]] auto end() const { return items_.end(); }

 private:
  std::vector<Text> items_;
};

}  // namespace gallery
