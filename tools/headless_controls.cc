/*
 * Stands in for the window's controls without a screen: every getter and setter takes the one
 * mutex, so tests on another thread read a consistent state while the album logic writes it.
 * Picture boxes are addressed by plain numbers that BoxNumber::From checks, and a number it
 * rejects is ignored by setters and answered with an empty value by getters. PicturesSet counts
 * SetPicture calls whose content is a picture, so a test can wait for a given number of them, and
 * Clear returns everything to the state of a fresh window.
 */
#include "tools/headless_controls.h"

#include <algorithm>

namespace gallery {

void HeadlessControls::SetButtonDisabled(Button button, bool disabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  (button == Button::kPrevious ? previousDisabled_ : nextDisabled_) = disabled;
}

int HeadlessControls::GetCurrentItem() {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void HeadlessControls::SetCurrentItem(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int count = static_cast<int>(items_.size());
  // Clamps rather than rejects: with three items, 7 selects item 2 and -5 selects nothing (-1);
  // with no items any index gives -1, since count - 1 is -1.
  current_ = index < -1 ? -1 : std::min(index, count - 1);
}

Text HeadlessControls::GetComboText() {
  std::lock_guard<std::mutex> lock(mutex_);
  // current_ is always -1 or a valid index, because SetCurrentItem clamps it and Clear resets both
  // the list and the index together.
  return current_ >= 0 ? items_[current_] : Text();
}

void HeadlessControls::AddComboItem(const Text& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.push_back(text);
}

void HeadlessControls::SetPicture(int number, const BoxContent& content) {
  const std::optional<BoxNumber> box = BoxNumber::From(number);
  if (!box) return;
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_[*box] = content;
  // Counted even when the same box is set again, so the count is calls, not distinct boxes.
  if (content.state == BoxState::kPicture) ++picturesSet_;
}

void HeadlessControls::SetPicture(int box, const Bytes& bytes) {
  // Empty bytes pass a default-constructed BoxContent, which also clears a picture already in that
  // box.
  BoxContent content;
  if (!bytes.empty()) {
    content.state = BoxState::kPicture;
    content.bytes = HeldData::InMemory(bytes.str());
  }
  SetPicture(box, content);
}

Bytes HeadlessControls::GetPicture(int number) {
  const std::optional<BoxNumber> box = BoxNumber::From(number);
  if (!box) return Bytes();
  std::lock_guard<std::mutex> lock(mutex_);
  const BoxContent& content = boxes_[*box];
  // A box in the picture state with no held data still answers empty bytes.
  return content.state == BoxState::kPicture && content.bytes ? Bytes(content.bytes->view())
                                                              : Bytes();
}

void HeadlessControls::SetStatus(const Text& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = message;
}

void HeadlessControls::SetWaiting(bool waiting) {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_ = waiting;
}

BoxContent HeadlessControls::Box(int number) {
  const std::optional<BoxNumber> box = BoxNumber::From(number);
  if (!box) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  // Returned by value, so the caller's copy does not change under later SetPicture calls.
  return boxes_[*box];
}

Text HeadlessControls::Status() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

bool HeadlessControls::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_;
}

bool HeadlessControls::ButtonDisabled(Button button) {
  std::lock_guard<std::mutex> lock(mutex_);
  return button == Button::kPrevious ? previousDisabled_ : nextDisabled_;
}

std::vector<Text> HeadlessControls::ComboItems() {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_;
}

int HeadlessControls::PicturesSet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return picturesSet_;
}

void HeadlessControls::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  previousDisabled_ = nextDisabled_ = false;
  items_.clear();
  current_ = -1;
  boxes_ = {};
  status_ = Text();
  waiting_ = false;
  picturesSet_ = 0;
}

}  // namespace gallery
