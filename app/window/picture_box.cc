#include "app/window/picture_box.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/window/picture_fault_words.h"
#include "app/window/picture_image.h"
#include "app/window/qt_text.h"
#include "app/window/window_accessibility.h"

namespace gallery {
namespace {

bool IsFocusStepKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
         key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

QString BoxName(BoxNumber box) {
  return QString::fromUtf8("图片 %1/%2").arg(box.position()).arg(BoxNumber::kCount);
}

PictureBox::PictureBox(BoxNumber number, QWidget* parent) : QWidget(parent), number_(number) {
  // Before the box says anything: an active screen reader asks for its interface at once.
  InstallWindowAccessibility();
  setObjectName(QString::fromUtf8("图片框") + QString::number(number.number()));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);  // a click saves; it does not take the focus
  UpdateDescription();
}

std::shared_ptr<const HeldData> PictureBox::bytes() const {
  return content_.state == BoxState::kPicture ? content_.bytes : nullptr;
}

// An animation too large to play shows its first frame; the box says so rather than look broken.
bool PictureBox::StandsStill() const {
  return content_.state == BoxState::kPicture && !image_.isNull() && content_.picture &&
         content_.picture->tooLargeToAnimate;
}

bool PictureBox::SetContent(const BoxContent& content, double pixelRatio) {
  // The same picture given again (the album told the window more news) plays on undisturbed.
  const bool same = content.state == BoxState::kPicture && content_.state == BoxState::kPicture &&
                    content.bytes == content_.bytes && content.picture == content_.picture;
  content_ = content;
  if (!same) {
    saved_ = false;
    player_.reset();
    image_ = content_.state == BoxState::kPicture ? PictureImage(content_.picture, pixelRatio)
                                                  : QImage();
    shown_ = QImage();
    StartAnimation(pixelRatio);
  }
  pressed_ = Qt::NoButton;
  QString tip;
  if (content_.state == BoxState::kFailed) tip = FromGbk(content_.why);
  if (content_.state == BoxState::kPicture && image_.isNull()) {
    tip = QString::fromUtf8("无法显示: ") + PictureFaultWords(content_.picture.get());
  }
  if (StandsStill()) tip = QString::fromUtf8(kTooLargeToAnimateWords);
  setToolTip(tip);
  UpdateDescription();
  update();
  return !same;
}

void PictureBox::SetSaved(bool saved) {
  if (saved_ == saved) return;
  saved_ = saved;
  UpdateDescription();
  update();
}

// A small label in the bottom right corner, in the palette's highlight colours so that it reads
// on light and dark themes, over any picture.
void PictureBox::PaintSavedMark(QPainter& painter) {
  const QString words = QString::fromUtf8("已保存");
  QFont font = painter.font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int pad = metrics.height() / 5 + 1;
  QRect mark(QPoint(0, 0),
             QSize(metrics.horizontalAdvance(words) + 2 * pad, metrics.height() + pad));
  mark.moveBottomRight(rect().bottomRight() - QPoint(4, 4));
  painter.setPen(Qt::NoPen);
  QColor back = palette().color(QPalette::Highlight);
  back.setAlpha(220);
  painter.setBrush(back);
  painter.drawRoundedRect(mark, pad, pad);
  painter.setPen(palette().color(QPalette::HighlightedText));
  painter.drawText(mark, Qt::AlignCenter, words);
}

void PictureBox::StartAnimation(double pixelRatio) {
  const DecodedPicture* first = content_.picture.get();
  if (!first || !first->animated || !animation_.clock) return;
  // Frames the size of the first one, which was fitted to the box.
  player_ = std::make_unique<AnimationPlayer>(
      content_.bytes, QSize(first->width, first->height), animation_,
      [this, pixelRatio](const auto& frame) { SetFrame(PictureImage(frame, pixelRatio)); });
}

void PictureBox::SetFrame(const QImage& frame) {
  if (content_.state != BoxState::kPicture || frame.isNull()) return;
  image_ = frame;
  shown_ = QImage();
  update();
}

void PictureBox::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  update();
}

// Where the picture goes: its own size grown or shrunk with the window, no larger than the box,
// aspect ratio kept, centred.
QRect PictureBox::PictureArea() const {
  const QRect area = rect();
  const QSizeF natural = QSizeF(image_.size()) / image_.devicePixelRatio() * scale_;
  QSize fitted = natural.toSize().expandedTo(QSize(1, 1));
  if (natural.width() > area.width() || natural.height() > area.height()) {
    fitted = natural.scaled(QSizeF(area.size()), Qt::KeepAspectRatio).toSize();
  }
  // Not from area.center(), which rounds down: a picture as wide as the box would lose a column.
  return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
               fitted);
}

// What a screen reader says of the box: its number, what it shows, and what a press does.
void PictureBox::UpdateDescription() {
  setAccessibleName(BoxName(number_));
  switch (content_.state) {
    case BoxState::kEmpty:
      setAccessibleDescription(QString::fromUtf8("空。这一格没有图片, 单击不保存任何文件"));
      break;
    case BoxState::kLoading:
      setAccessibleDescription(QString::fromUtf8("载入中。图片到达后, 单击保存到桌面"));
      break;
    case BoxState::kPicture:
      // Bytes that show no picture are still saved as they came: the user may have a program
      // that shows them.
      setAccessibleDescription(
          image_.isNull()
              ? QString::fromUtf8("无法显示: ") + PictureFaultWords(content_.picture.get()) +
                    QString::fromUtf8("。单击或 Ctrl+S 仍可保存到桌面, 菜单键打开图片菜单")
              : QString::fromUtf8(saved_ ? "图片, 已保存过" : "图片") +
                    (StandsStill() ? QString::fromUtf8(" (%1)").arg(
                                         QString::fromUtf8(kTooLargeToAnimateWords))
                                   : QString()) +
                    QString::fromUtf8("。单击或 Ctrl+S 保存到桌面, 拖出图片, 空格或回车查看大图, "
                                      "菜单键打开图片菜单"));
      break;
    case BoxState::kFailed:
      setAccessibleDescription(QString::fromUtf8("未能载入: ") + FromGbk(content_.why) +
                               QString::fromUtf8("。F5 重新载入相册"));
      break;
  }
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintContent(painter);
  if (saved_ && content_.state == BoxState::kPicture) PaintSavedMark(painter);
  if (hasFocus()) {
    // The highlight colour stands out on light and dark palettes alike.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
  }
}

void PictureBox::PaintContent(QPainter& painter) {
  const QRect area = rect();
  if (!image_.isNull()) {
    // The picture is decoded for the largest box the screen allows; a smaller box shows it
    // scaled down once, smoothly (area-averaged), then drawn 1:1 until the size changes again.
    const QRect target = PictureArea();
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    if (Animates() && image_.size() != pixels) {
      // A frame is shown for a moment: drawn scaled as it is painted (bilinear), not scaled into
      // a copy first.
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, image_);
      return;
    }
    if (shown_.size() != pixels) {
      shown_ = pixels == image_.size()
                   ? image_
                   : image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      shown_.setDevicePixelRatio(ratio);
    }
    painter.drawImage(target.topLeft(), shown_);
    return;
  }
  QString mark;
  switch (content_.state) {
    case BoxState::kEmpty:
      return;
    case BoxState::kLoading:
      mark = QString::fromUtf8("载入中…");
      break;
    case BoxState::kPicture:
      mark = QString::fromUtf8("无法显示\n(单击保存)");
      break;
    case BoxState::kFailed:
      mark = QString::fromUtf8("✕ 未能载入");
      break;
  }
  QColor frame = palette().color(QPalette::Mid);
  if (content_.state == BoxState::kLoading) frame.setAlpha(90);
  painter.setPen(
      QPen(frame, 1, content_.state == BoxState::kLoading ? Qt::DashLine : Qt::SolidLine));
  painter.drawRect(area.adjusted(4, 4, -5, -5));
  painter.setPen(palette().color(content_.state == BoxState::kFailed ? QPalette::Text
                                                                     : QPalette::PlaceholderText));
  painter.drawText(area, Qt::AlignCenter, mark);
}

// A click acts when the button comes up, as everywhere on the desktop: a press may still become
// a drag.
void PictureBox::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::MiddleButton)
    return QWidget::mousePressEvent(event);
  pressed_ = button;
  pressedAt_ = event->position().toPoint();
  event->accept();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ == Qt::NoButton || (event->position().toPoint() - pressedAt_).manhattanLength() <
                                      QApplication::startDragDistance()) {
    return;
  }
  const bool drag = pressed_ == Qt::LeftButton && !image_.isNull();
  pressed_ = Qt::NoButton;  // no click any more
  // The drag takes the rest of the press, its release included.
  if (drag) emit DragOutRequested(number_, image_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::MouseButton pressed = pressed_;
  pressed_ = Qt::NoButton;
  if (pressed != event->button() || !rect().contains(event->position().toPoint())) return;
  if (pressed == Qt::LeftButton) emit Pressed(number_);
  if (pressed == Qt::MiddleButton) emit LookRequested(number_);
}

// The second press of a double-click is no click: its release saves nothing.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  pressed_ = Qt::NoButton;
  event->accept();
}

bool PictureBox::event(QEvent* event) {
  // Offered to the focus widget before any shortcut: taking the arrows here keeps the window's
  // Left and Right from stepping albums while a picture has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && IsFocusStepKey(key->key())) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && IsFocusStepKey(key)) {
    emit FocusStepRequested(number_, key);
  } else if (modifiers == Qt::NoModifier &&
             (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    emit LookRequested(number_);
  } else if (event->matches(QKeySequence::Save)) {
    emit Pressed(number_);
  } else if ((modifiers == Qt::ShiftModifier && key == Qt::Key_F10) ||
             (modifiers == Qt::NoModifier && key == Qt::Key_Menu)) {
    emit MenuRequested(number_, mapToGlobal(rect().center()));
  } else {
    QWidget::keyPressEvent(event);
  }
}

// A right-click, or the Menu key (which Qt turns into this event too).
void PictureBox::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                : mapToGlobal(rect().center());
  emit MenuRequested(number_, at);
}

void PictureBox::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  emit FocusEntered(number_);
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace gallery
