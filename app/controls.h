#pragma once

// The seven operations through which the album logic touches the window's controls. The Qt
// window implements them (GalleryWindow, app/gallery_window.h); HeadlessControls
// (app/headless_controls.h) implements them without a screen.

#include "text/text.h"

namespace gallery {

// The two buttons, by their object names.
enum class Button {
  kPrevious,  // 按钮1 "上一页"
  kNext,      // 按钮2 "下一页"
};

// Picture boxes are numbered 2 … 18 (图片框2 … 图片框18); box n shows the n-th picture source of
// an album page.
inline constexpr int kFirstBox = 2;
inline constexpr int kLastBox = 18;

class Controls {
 public:
  virtual ~Controls() = default;

  // true greys the button out so it raises no click; false makes it clickable again.
  virtual void SetButtonDisabled(Button button, bool disabled) = 0;
  // The 0-based index of the selected item of 组合框1; -1 when nothing is selected.
  virtual int GetCurrentItem() = 0;
  // Selects item index, clamped: below -1 becomes -1, above count - 1 becomes count - 1 (so -1
  // for an empty box); -1 removes the selection.
  virtual void SetCurrentItem(int index) = 0;
  // The selected item's text; empty when nothing is selected.
  virtual Text GetComboText() = 0;
  // Appends an item; the selection does not change. Safe from any thread.
  virtual void AddComboItem(const Text& text) = 0;
  // Box `box` keeps its own copy of bytes and shows them when they decode as a picture. Safe
  // from any thread.
  virtual void SetPicture(int box, const Bytes& bytes) = 0;
  // Exactly the bytes last given to SetPicture for box; empty if it never had any.
  virtual Bytes GetPicture(int box) = 0;
};

}  // namespace gallery
