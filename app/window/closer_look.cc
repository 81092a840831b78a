#include "app/window/closer_look.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "app/window/picture_box.h"
#include "app/window/picture_image.h"

namespace gallery {
namespace {

constexpr int kMargin = 16;      // around the picture
constexpr int kHintHeight = 28;  // the line under it
const QColor kBackground(16, 16, 16, 235);
const QColor kForeground(235, 235, 235);

// The keys the look answers; they must not reach the window's shortcuts while it is open.
bool IsLookKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    default:
      return false;
  }
}

}  // namespace

CloserLook::CloserLook(QWidget* window, ContentOf contentOf, Decode decode)
    : QWidget(window), contentOf_(std::move(contentOf)), decode_(std::move(decode)) {
  setObjectName(QStringLiteral("closerLook"));
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QString::fromUtf8("大图"));
  setAccessibleDescription(QString::fromUtf8("大图。左右方向键切换图片, Esc、空格或单击关闭"));
  hide();
  window->installEventFilter(this);
}

bool CloserLook::Open(BoxNumber box) {
  const BoxContent content = contentOf_(box);
  if (content.state != BoxState::kPicture || !content.bytes) return false;
  setGeometry(parentWidget()->rect());
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
  Show(box, content);
  return true;
}

void CloserLook::Close() {
  if (!isVisible()) return;
  ++request_;  // a decode still on its way is no longer wanted
  image_ = QImage();
  hide();
  emit Closed(box_);
}

void CloserLook::Show(BoxNumber box, const BoxContent& content) {
  box_ = box;
  full_ = false;
  undecodable_ = false;
  // The box's own picture, enlarged, until the one decoded for the window arrives.
  image_ = PictureImage(content.picture, 1.0);
  setAccessibleName(QString::fromUtf8("大图: ") + BoxName(box));
  update();
  const double ratio = devicePixelRatioF();
  const QSize fit = (QSizeF(size() - QSize(2 * kMargin, 2 * kMargin + kHintHeight)) * ratio)
                        .toSize()
                        .expandedTo(QSize(1, 1));
  const std::uint64_t request = ++request_;
  decode_(content.bytes, fit.width(), fit.height(),
          [look = QPointer<CloserLook>(this), request](std::shared_ptr<const DecodedPicture> p) {
            if (look) look->Decoded(request, std::move(p));
          });
}

void CloserLook::Decoded(std::uint64_t request, std::shared_ptr<const DecodedPicture> picture) {
  if (request != request_ || !isVisible()) return;  // another picture is shown by now
  image_ = PictureImage(picture, devicePixelRatioF());
  full_ = !image_.isNull();
  undecodable_ = image_.isNull();
  update();
}

// The previous (-1) or next (+1) box with a picture; nothing past the first or the last.
void CloserLook::Step(int direction) {
  for (std::optional<BoxNumber> box = BoxNumber::From(box_.number() + direction); box;
       box = BoxNumber::From(box->number() + direction)) {
    const BoxContent content = contentOf_(*box);
    if (content.state == BoxState::kPicture && content.bytes) {
      Show(*box, content);
      return;
    }
  }
}

bool CloserLook::event(QEvent* event) {
  // Offered first to the focus widget: accepting it keeps the window's shortcuts (Left and Right
  // step albums) from firing, and the key comes here as a key press instead.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (IsLookKey(key->key())) {
        event->accept();
        return true;
      }
    }
  }
  return QWidget::event(event);
}

bool CloserLook::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void CloserLook::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      Step(-1);
      return;
    case Qt::Key_Right:
      Step(1);
      return;
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Close();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CloserLook::mousePressEvent(QMouseEvent* event) {
  event->accept();
  Close();
}

// Tab stays here: the controls under the look cannot be seen.
bool CloserLook::focusNextPrevChild(bool) { return true; }

void CloserLook::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin - kHintHeight);
  painter.setPen(kForeground);
  if (!image_.isNull()) {
    const QSizeF logical = QSizeF(image_.size()) / image_.devicePixelRatio();
    const QSize fitted = logical.scaled(QSizeF(area.size()), Qt::KeepAspectRatio).toSize();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRect(area.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), image_);
  } else {
    painter.drawText(area, Qt::AlignCenter,
                     QString::fromUtf8(undecodable_ ? "无法显示" : "载入中…"));
  }
  const QRect hint(kMargin, height() - kMargin - kHintHeight, width() - 2 * kMargin, kHintHeight);
  painter.drawText(hint, Qt::AlignCenter,
                   BoxName(box_) + QString::fromUtf8("   ← → 切换   Esc 关闭"));
}

}  // namespace gallery
