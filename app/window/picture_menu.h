#pragma once

#include <QPoint>
#include <functional>

class QMenu;
class QWidget;

namespace gallery {

// What the entries of a picture's menu do. Each runs on the window thread once its entry is
// chosen, after the menu has closed.
struct PictureMenuActions {
  std::function<void()> look;         // 查看大图
  std::function<void()> save;         // 保存到桌面
  std::function<void()> saveAs;       // 另存为…
  std::function<void()> saveAlbum;    // 保存整个相册, when an album is on screen
  std::function<void()> copyPicture;  // 复制图片
  std::function<void()> copyAddress;  // 复制图片地址
  std::function<void()> openFolder;   // 打开所在文件夹
};

// Opens the menu of a picture box at globalPos, without waiting for a choice: the menu is a child
// of parent and deletes itself once closed. Without a picture (an empty, loading or failed box)
// every entry but "保存整个相册" is greyed out; that one is enabled when its action is set;
// "打开所在文件夹" is only enabled when folderKnown (the picture was
// saved in this session). Returns the menu, for tests to choose from. OpenPictureMenu(window,
// QCursor::pos(), true, false, actions).
QMenu* OpenPictureMenu(QWidget* parent, QPoint globalPos, bool hasPicture, bool folderKnown,
                       PictureMenuActions actions);

}  // namespace gallery
