#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "app/engine/controls.h"

namespace gallery {

// The controls without a screen, for running and testing the album logic. Every operation is
// safe from any thread.
class HeadlessControls final : public Controls {
 public:
  void SetButtonDisabled(Button button, bool disabled) override;
  int GetCurrentItem() override;
  void SetCurrentItem(int index) override;
  Text GetComboText() override;
  void AddComboItem(const Text& text) override;
  void SetPicture(int box, const BoxContent& content) override;
  Bytes GetPicture(int box) override;
  void SetStatus(const Text& message) override;
  void SetWaiting(bool waiting) override;

  // For tests: the bytes as a picture box's content (empty bytes: an empty box).
  void SetPicture(int box, const Bytes& bytes);
  [[nodiscard]] bool ButtonDisabled(Button button);
  [[nodiscard]] std::vector<Text> ComboItems();
  [[nodiscard]] BoxContent Box(int box);
  [[nodiscard]] Text Status();
  [[nodiscard]] bool Waiting();
  [[nodiscard]] int PicturesSet();  // SetPicture calls that brought a picture, so far
  // As a new window's controls: nothing listed, selected or shown.
  void Clear();

 private:
  std::mutex mutex_;
  bool previousDisabled_ = false;
  bool nextDisabled_ = false;
  std::vector<Text> items_;
  int current_ = -1;
  PerBox<BoxContent> boxes_;
  Text status_;
  bool waiting_ = false;
  int picturesSet_ = 0;
};

}  // namespace gallery
