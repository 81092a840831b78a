#pragma once

// The operations through which the album logic touches the window's controls. The Qt window
// implements them (GalleryWindow, app/window/gallery_window.h); HeadlessControls
// (tools/headless_controls.h) implements them without a screen. They are called on the window
// thread only: the background work hands its results to it first.

#include <memory>

#include "app/engine/box_number.h"
#include "app/pictures/picture_decoder.h"
#include "platform/held_data.h"
#include "text/text.h"

namespace gallery {

// The two buttons, by their object names.
enum class Button {
  kPrevious,  // 按钮1 "上一页"
  kNext,      // 按钮2 "下一页"
};

// Picture boxes are numbered 2 … 18 (图片框2 … 图片框18); box n shows the n-th picture source of
// an album page. Inside the program a box is a BoxNumber (app/engine/box_number.h).
inline constexpr int kFirstBox = BoxNumber::kFirst;
inline constexpr int kLastBox = BoxNumber::kLast;
inline constexpr int kBoxCount = BoxNumber::kCount;

// What a box shows. Every box shows one of these, and only for the album on screen.
enum class BoxState {
  kEmpty,    // the album has no picture for this box
  kLoading,  // its picture is on the way
  kPicture,  // its picture arrived
  kFailed,   // its picture could not be fetched; `why` says why
};

struct BoxContent {
  BoxState state = BoxState::kEmpty;
  std::shared_ptr<const HeldData> bytes;  // kPicture: exactly as downloaded, never empty
  // kPicture: decoded to fit the box; empty when the bytes are no picture the program can show.
  std::shared_ptr<const DecodedPicture> picture;
  Text why;  // kFailed: a short reason, GBK
  Text url;  // kPicture, kLoading, kFailed: the picture's address on the picture server
};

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
  // Appends an item; the selection does not change.
  virtual void AddComboItem(const Text& text) = 0;
  // Box `box` shows content, replacing what it showed.
  virtual void SetPicture(int box, const BoxContent& content) = 0;
  // The bytes of the picture box `box` shows; empty when it shows none.
  virtual Bytes GetPicture(int box) = 0;
  // A line about the album on screen: how far it has loaded, or why it cannot be shown. Empty
  // clears it.
  virtual void SetStatus(const Text& message) = 0;
  // true while a page the screen cannot do without is on its way (the first list page, or the
  // page of the album on screen): the window shows that it is waiting, and Esc stops the wait.
  virtual void SetWaiting(bool waiting) = 0;
};

}  // namespace gallery
