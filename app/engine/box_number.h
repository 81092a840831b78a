#pragma once

// The seventeen picture boxes, 图片框2 … 图片框18, as a small index type: a value that is always
// one of the boxes, and an array with one element per box (no unused slots for the numbers 0 and
// 1). The design's control operations keep their plain int box numbers; the program turns them
// into a BoxNumber where it takes them in.
//
// for (BoxNumber box : kAllBoxes) grid[box] = ...;
// BoxNumber::From(7)->position() is 6: "图片 6/17".

#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <utility>

namespace gallery {

class BoxNumber {
 public:
  static constexpr int kFirst = 2;
  static constexpr int kLast = 18;
  static constexpr int kCount = kLast - kFirst + 1;

  // The box named `number`, or nullopt for a number that names none.
  [[nodiscard]] static constexpr std::optional<BoxNumber> From(int number) {
    if (number < kFirst || number > kLast) return std::nullopt;
    return BoxNumber(number);
  }
  // The box at grid place `slot` (0 … kCount − 1), first to last.
  [[nodiscard]] static constexpr BoxNumber AtSlot(std::size_t slot) {
    return BoxNumber(kFirst + static_cast<int>(slot));
  }

  // Its number in the design's names (图片框n): 2 … 18.
  [[nodiscard]] constexpr int number() const { return number_; }
  // Its place among the boxes, counting from 1: 1 … 17.
  [[nodiscard]] constexpr int position() const { return number_ - kFirst + 1; }
  [[nodiscard]] constexpr std::size_t slot() const {
    return static_cast<std::size_t>(number_ - kFirst);
  }

  friend constexpr auto operator<=>(BoxNumber, BoxNumber) = default;

 private:
  explicit constexpr BoxNumber(int number) : number_(number) {}
  int number_;
};

namespace internal {
template <std::size_t... Slots>
constexpr std::array<BoxNumber, sizeof...(Slots)> BoxesAt(std::index_sequence<Slots...>) {
  return {BoxNumber::AtSlot(Slots)...};
}
}  // namespace internal

// Every box, first to last.
inline constexpr std::array<BoxNumber, BoxNumber::kCount> kAllBoxes =
    internal::BoxesAt(std::make_index_sequence<BoxNumber::kCount>());

// One T per box.
template <typename T>
class PerBox {
 public:
  [[nodiscard]] T& operator[](BoxNumber box) { return items_[box.slot()]; }
  [[nodiscard]] const T& operator[](BoxNumber box) const { return items_[box.slot()]; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::array<T, BoxNumber::kCount> items_{};
};

}  // namespace gallery
