#include "app/window/window_accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "app/window/picture_box.h"

namespace gallery {
namespace {

// A picture box as assistive technology sees it: a button named "图片 3/17" whose description
// says what it shows and what a press does. Its actions do what the mouse and keys do.
class PictureBoxAccessible : public QAccessibleWidget {
 public:
  explicit PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Button) {}

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Box()->content().state == BoxState::kPicture) {
      names << pressAction() << showMenuAction();
    }
    return names;
  }

  void doAction(const QString& action) override {
    PictureBox* box = Box();
    if (box->content().state != BoxState::kPicture) return QAccessibleWidget::doAction(action);
    if (action == pressAction()) {
      emit box->Pressed(box->number());
    } else if (action == showMenuAction()) {
      emit box->MenuRequested(box->number(), box->mapToGlobal(box->rect().center()));
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

 private:
  PictureBox* Box() const { return static_cast<PictureBox*>(widget()); }
};

// Picture boxes, and the program's window, which screen readers expect to be a frame, not the
// anonymous pane Qt makes of a plain widget.
QAccessibleInterface* WindowFactory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<PictureBox*>(object)) return new PictureBoxAccessible(box);
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && widget->isWindow() && widget->objectName() == QString::fromUtf8("窗口")) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

void Describe(QWidget& window, const char* objectName, const char* name, const char* what) {
  auto* control = window.findChild<QWidget*>(QString::fromUtf8(objectName));
  if (!control) return;
  if (name) control->setAccessibleName(QString::fromUtf8(name));
  control->setAccessibleDescription(QString::fromUtf8(what));
}

}  // namespace

void DescribeControls(QWidget& window) {
  Describe(window, "组合框1", "相册", "选择要显示的相册; 上下方向键换一个相册");
  // On Linux Qt names a drop-down by its current text (the album id) and takes what it is from
  // the label whose buddy it is: this one, which the window does not show.
  if (auto* combo = window.findChild<QComboBox*>(QString::fromUtf8("组合框1"))) {
    auto* caption = new QLabel(QString::fromUtf8("相册"), &window);
    caption->setObjectName(QStringLiteral("comboCaption"));
    caption->setBuddy(combo);
    caption->hide();
  }
  Describe(window, "按钮1", "上一页", "显示上一个相册 (左方向键); 第一个相册时不可用");
  Describe(window, "按钮2", "下一页", "显示下一个相册 (右方向键)");
  // The labels' names are their text, so a new message is read out as it comes.
  Describe(window, "标签1", nullptr, "保存图片的消息; 单击\"已存到\"消息打开所在文件夹");
  Describe(window, "标签2", nullptr, "正在显示的相册和它的载入情况");
}

void InstallWindowAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace gallery
