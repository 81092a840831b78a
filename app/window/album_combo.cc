#include "app/window/album_combo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace gallery {

int RowsThatFit(int room, int rowHeight, int frame) {
  return std::max(1, (room - frame) / std::max(rowHeight, 1));
}

AlbumCombo::AlbumCombo(QWidget* parent) : QComboBox(parent) {
  // A new selection while the list is closed makes its item the list's current one again.
  connect(this, &QComboBox::currentIndexChanged, this, [this] { DropClosedListFocus(); });
}

// Styles that open the list as a menu over a drop-down that cannot be edited (Fusion's does)
// show every item and ignore maxVisibleItems. While the list opens, the drop-down calls itself
// editable to the style, so that the list goes under it with the rows asked for; it is drawn as
// it always is.
void AlbumCombo::initStyleOption(QStyleOptionComboBox* option) const {
  QComboBox::initStyleOption(option);
  if (opening_) option->editable = true;
}

int AlbumCombo::RoomBelow() const {
  const int bottom = mapTo(window(), rect().bottomLeft()).y();
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return window()->height() - 1 - bottom;
  }
  const QScreen* shownOn = screen();
  if (!shownOn) return window()->height() - 1 - bottom;
  return shownOn->availableGeometry().bottom() - mapToGlobal(rect().bottomLeft()).y();
}

void AlbumCombo::showPopup() {
  QAbstractItemView* list = view();
  const int rowHeight = count() > 0 ? list->sizeHintForRow(0) : fontMetrics().height();
  const auto* container = qobject_cast<const QFrame*>(list->parentWidget());
  const int frame = 2 * list->frameWidth() + (container ? 2 * container->frameWidth() : 0);
  setMaxVisibleItems(RowsThatFit(RoomBelow(), rowHeight, frame));
  opening_ = true;
  QComboBox::showPopup();
  opening_ = false;
}

void AlbumCombo::hidePopup() {
  QComboBox::hidePopup();
  // Qt reads the user's choice from the list's current item after it has hidden the list, so the
  // item loses the focus only once that is done.
  QMetaObject::invokeMethod(this, &AlbumCombo::DropClosedListFocus, Qt::QueuedConnection);
}

// Screen readers keep the states they were told of: the item that loses the focus says so.
void AlbumCombo::DropClosedListFocus() {
  QAbstractItemView* list = view();
  const QModelIndex current = list->currentIndex();
  if (!current.isValid() || list->isVisible()) return;
  list->selectionModel()->clearCurrentIndex();
  QAccessible::State focus;
  focus.focused = true;
  QAccessibleStateChangeEvent dropped(list, focus);
  dropped.setChild(current.row());
  QAccessible::updateAccessibility(&dropped);
}

}  // namespace gallery
