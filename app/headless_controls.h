#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "app/controls.h"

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
  void SetPicture(int box, const Bytes& bytes) override;
  Bytes GetPicture(int box) override;

  // For tests.
  [[nodiscard]] bool ButtonDisabled(Button button);
  [[nodiscard]] std::vector<Text> ComboItems();
  [[nodiscard]] int PicturesSet();  // SetPicture calls so far

 private:
  std::mutex mutex_;
  bool previousDisabled_ = false;
  bool nextDisabled_ = false;
  std::vector<Text> items_;
  int current_ = -1;
  std::array<Bytes, kLastBox + 1> pictures_;
  int picturesSet_ = 0;
};

}  // namespace gallery
