#pragma once

#include <QComboBox>

namespace gallery {

// The album drop-down 组合框1. Its list opens under it and never runs off the screen: as many rows
// show as fit between the drop-down and the bottom of the screen's free area, the rest scroll.
// Under Wayland a window cannot tell where it is on the screen, nor place a popup by screen
// position; there the list keeps to the room under the drop-down inside the window, which is
// on the screen wherever the window is.
//
// To assistive technology only the list's current item is focused, and only while the list is
// open: a closed list keeps no current item, so no item hidden from view claims the focus.
class AlbumCombo : public QComboBox {
 public:
  explicit AlbumCombo(QWidget* parent);

  void showPopup() override;
  void hidePopup() override;

 protected:
  void initStyleOption(QStyleOptionComboBox* option) const override;

 private:
  [[nodiscard]] int RoomBelow() const;
  void DropClosedListFocus();

  bool opening_ = false;
};

// How many rows of rowHeight fit in room, less the list's frame; always at least one.
// RowsThatFit(200, 20, 4) is 9.
[[nodiscard]] int RowsThatFit(int room, int rowHeight, int frame);

}  // namespace gallery
