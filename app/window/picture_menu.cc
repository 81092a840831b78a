/*
 * Builds a picture's context menu, which deletes itself once closed. Each entry is greyed out when
 * its condition is false or its action is empty, and a chosen entry's action runs through a queued
 * connection. popup returns at once, so the caller never waits for a choice.
 */
#include "app/window/picture_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace gallery {
namespace {

QAction* AddEntry(QMenu& menu, const char* text, bool enabled, std::function<void()> action) {
  QAction* entry = menu.addAction(QString::fromUtf8(text));
  // An empty action leaves its entry shown but disabled and unconnected, so choosing it does
  // nothing.
  entry->setEnabled(enabled && action);
  // The context is the parent rather than the menu because the menu deletes itself on close, and
  // deleting a context drops any queued call still pending on it.
  if (!action) return entry;
  // Queued: the entry's work (a file dialog, say) starts once the menu has gone.
  QObject::connect(entry, &QAction::triggered, menu.parent(), std::move(action),
                   Qt::QueuedConnection);
  return entry;
}

}  // namespace

QMenu* OpenPictureMenu(QWidget* parent, QPoint globalPos, bool hasPicture, bool folderKnown,
                       PictureMenuActions actions) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("pictureMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setAccessibleName(QString::fromUtf8("图片菜单"));
  AddEntry(*menu, "查看大图", hasPicture, std::move(actions.look));
  menu->addSeparator();
  AddEntry(*menu, "保存到桌面", hasPicture, std::move(actions.save));
  AddEntry(*menu, "另存为…", hasPicture, std::move(actions.saveAs));
  // This is read before the move below empties actions.saveAlbum, and it alone decides the entry,
  // whatever hasPicture says.
  const bool albumShown = static_cast<bool>(actions.saveAlbum);
  QAction* album = AddEntry(*menu, "保存整个相册", albumShown, std::move(actions.saveAlbum));
  // Shown beside the entry; the window's own shortcut does the work.
  album->setShortcut(QKeySequence(QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_S)));
  // The shortcut is scoped to the menu's own widget, so it does not clash with the window's
  // identical shortcut.
  album->setShortcutContext(Qt::WidgetShortcut);
  menu->addSeparator();
  AddEntry(*menu, "复制图片", hasPicture, std::move(actions.copyPicture));
  AddEntry(*menu, "复制图片地址", hasPicture, std::move(actions.copyAddress));
  menu->addSeparator();
  AddEntry(*menu, "打开所在文件夹", hasPicture && folderKnown, std::move(actions.openFolder));
  menu->popup(globalPos);
  return menu;
}

}  // namespace gallery
