#include "app/window/closer_look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/window/picture_box.h"
#include "app/window/picture_fault_words.h"
#include "app/window/picture_image.h"

namespace gallery {
namespace {

constexpr int kMargin = 16;      // around the picture
constexpr int kHintHeight = 28;  // the line under it
constexpr double kZoomStep = 1.25;
constexpr double kMaxZoom = 32;  // logical pixels a picture pixel takes at most
const QColor kBackground(16, 16, 16, 235);
const QColor kForeground(235, 235, 235);

// The keys the look answers; they must not reach the window's shortcuts while it is open.
bool IsLookKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_0:
    case Qt::Key_1:
      return true;
    default:
      return false;
  }
}

// Mid greys, lighter and darker: black and white alike stand out on them, on any theme.
QBrush Checkerboard() {
  static const QBrush brush = [] {
    constexpr int kCell = 8;
    QImage cells(2 * kCell, 2 * kCell, QImage::Format_RGB32);
    cells.fill(QColor(0x99, 0x99, 0x99));
    QPainter painter(&cells);
    painter.fillRect(0, 0, kCell, kCell, QColor(0x66, 0x66, 0x66));
    painter.fillRect(kCell, kCell, kCell, kCell, QColor(0x66, 0x66, 0x66));
    return QBrush(cells);
  }();
  return brush;
}

}  // namespace

CloserLook::CloserLook(QWidget* window, ContentOf contentOf, Decode decode)
    : QWidget(window), contentOf_(std::move(contentOf)), decode_(std::move(decode)) {
  setObjectName(QStringLiteral("closerLook"));
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QString::fromUtf8("大图"));
  setAccessibleDescription(
      QString::fromUtf8("大图。左右方向键切换图片, 加号减号或滚轮缩放, 0 适合窗口, 1 原始大小, "
                        "放大时方向键移动图片; Esc、空格或单击关闭"));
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
  player_.reset();
  image_ = QImage();
  bytes_.reset();
  hide();
  emit Closed(box_);
}

void CloserLook::Show(BoxNumber box, const BoxContent& content) {
  player_.reset();
  box_ = box;
  bytes_ = content.bytes;
  full_ = false;
  fullSizeAsked_ = false;
  ownSizeWanted_ = false;
  undecodable_ = false;
  pressed_ = Qt::NoButton;
  panning_ = false;
  fitted_ = true;
  // The box's own picture, enlarged, until the one decoded for the window arrives: it was
  // decoded smaller than the picture is, so its size says nothing of the picture's.
  const QImage small = PictureImage(content.picture, 1.0);
  SetImage(small, QSizeF(small.size()), false);
  setAccessibleName(QString::fromUtf8("大图: ") + BoxName(box));
  const QSize fit = (QSizeF(Viewport().size()) * devicePixelRatioF()).toSize().expandedTo({1, 1});
  AskDecode(fit.width(), fit.height());
  update();
}

void CloserLook::AskDecode(int width, int height) {
  const std::uint64_t request = ++request_;
  const QSize asked(width, height);
  decode_(bytes_, width, height, [look = QPointer<CloserLook>(this), request, asked](auto picture) {
    if (look) look->Decoded(request, asked, std::move(picture));
  });
}

void CloserLook::Decoded(std::uint64_t request, QSize asked,
                         std::shared_ptr<const DecodedPicture> picture) {
  if (request != request_ || !isVisible()) return;  // another picture is shown by now
  const bool fullSize = asked.isNull();
  const QImage image = PictureImage(picture, 1.0);
  if (image.isNull()) {
    ownSizeWanted_ = false;
    // A full-size decode that failed (too large to hold whole) leaves the fitted one shown.
    if (fullSize && full_) return;
    image_ = QImage();
    undecodable_ = true;
    why_ = PictureFaultWords(picture.get());
    update();
    return;
  }
  // Decoding only ever shrinks: a picture that came smaller than asked for came at its own size.
  const bool ownSize =
      fullSize || (image.width() < asked.width() && image.height() < asked.height());
  full_ = true;
  SetImage(image, QSizeF(image.size()), ownSize);
  player_.reset();
  if (picture->animated && animation_.clock) {
    player_ = std::make_unique<AnimationPlayer>(
        bytes_, fullSize ? QSize(0, 0) : image.size(), animation_,
        [this](const auto& frame) { SetFrame(PictureImage(frame, 1.0)); });
  }
  update();
}

void CloserLook::SetImage(const QImage& image, QSizeF natural, bool naturalKnown) {
  const QSizeF shownBefore = natural_ * scale_;
  image_ = image;
  natural_ = natural;
  naturalKnown_ = naturalKnown;
  if (fitted_ || natural_.isEmpty() || shownBefore.isEmpty()) {
    Fit();
  } else {
    // The same place and size on screen, now in the new image's pixels.
    scale_ = shownBefore.width() / natural_.width();
    KeepInView();
  }
  if (ownSizeWanted_ && naturalKnown_) ShowOwnSize();
}

void CloserLook::SetFrame(const QImage& frame) {
  if (image_.isNull() || frame.isNull()) return;
  image_ = frame;
  update();
}

QRect CloserLook::Viewport() const {
  return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin - kHintHeight);
}

QRectF CloserLook::PictureRect() const { return QRectF(origin_, natural_ * scale_); }

// Fitted into the viewport; never enlarged once the picture's own size is known.
double CloserLook::FitScale() const {
  if (natural_.isEmpty()) return 1;
  const QSizeF view = QSizeF(Viewport().size()).expandedTo(QSizeF(1, 1));
  const double fit = std::min(view.width() / natural_.width(), view.height() / natural_.height());
  return naturalKnown_ ? std::min(fit, 1.0) : fit;
}

void CloserLook::Fit() {
  fitted_ = true;
  scale_ = FitScale();
  KeepInView();
  unsetCursor();
}

void CloserLook::ZoomTo(double scale, QPointF anchor) {
  if (image_.isNull() || natural_.isEmpty()) return;
  const double fit = FitScale();
  scale = std::clamp(scale, fit, std::max(fit, kMaxZoom));
  const QPointF picturePoint = (anchor - origin_) / scale_;
  scale_ = scale;
  if (scale_ <= fit * (1 + 1e-9)) {
    Fit();
  } else {
    fitted_ = false;
    origin_ = anchor - picturePoint * scale_;
    KeepInView();
    setCursor(Qt::OpenHandCursor);
  }
  AskFullSizeWhenNeeded();
  update();
}

void CloserLook::ZoomBy(double factor, QPointF anchor) {
  ownSizeWanted_ = false;
  ZoomTo(scale_ * factor, anchor);
}

void CloserLook::ShowOwnSize() {
  if (image_.isNull()) return;
  if (!naturalKnown_) {
    // Shown once the full-size decode tells the picture's size.
    ownSizeWanted_ = true;
    AskFullSizeWhenNeeded();
    return;
  }
  ownSizeWanted_ = false;
  ZoomTo(1.0, QRectF(Viewport()).center());
}

// A picture larger on screen than the pixels held is decoded again, whole; what is held is shown
// meanwhile.
void CloserLook::AskFullSizeWhenNeeded() {
  if (fullSizeAsked_ || undecodable_ || !bytes_ || image_.isNull()) return;
  if (naturalKnown_ && image_.width() >= natural_.width()) return;  // holds every pixel
  const double shownPixels = natural_.width() * scale_ * devicePixelRatioF();
  if (!ownSizeWanted_ && shownPixels <= image_.width() + 0.5) return;
  fullSizeAsked_ = true;
  AskDecode(0, 0);
}

void CloserLook::Pan(QPointF by) {
  if (fitted_) return;
  origin_ += by;
  KeepInView();
  update();
}

// A side of the picture smaller than the viewport is centred on it; a larger one covers it.
void CloserLook::KeepInView() {
  const QRectF view(Viewport());
  const QSizeF shown = natural_ * scale_;
  auto place = [](double origin, double size, double viewStart, double viewSize) {
    if (size <= viewSize) return viewStart + (viewSize - size) / 2;
    return std::clamp(origin, viewStart + viewSize - size, viewStart);
  };
  origin_ = QPointF(place(origin_.x(), shown.width(), view.x(), view.width()),
                    place(origin_.y(), shown.height(), view.y(), view.height()));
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
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((modifiers == Qt::NoModifier && IsLookKey(key->key())) ||
        key->matches(QKeySequence::ZoomIn) || key->matches(QKeySequence::ZoomOut)) {
      event->accept();
      return true;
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

void CloserLook::resizeEvent(QResizeEvent*) {
  if (fitted_) {
    Fit();
  } else {
    KeepInView();
  }
}

void CloserLook::keyPressEvent(QKeyEvent* event) {
  const QPointF centre = QRectF(Viewport()).center();
  const double step = std::max(16, Viewport().width() / 8);
  if (event->matches(QKeySequence::ZoomIn)) return ZoomBy(kZoomStep, centre);
  if (event->matches(QKeySequence::ZoomOut)) return ZoomBy(1 / kZoomStep, centre);
  switch (event->key()) {
    case Qt::Key_Left:
      return fitted_ ? Step(-1) : Pan({step, 0});
    case Qt::Key_Right:
      return fitted_ ? Step(1) : Pan({-step, 0});
    case Qt::Key_Up:
      return Pan({0, step});
    case Qt::Key_Down:
      return Pan({0, -step});
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return ZoomBy(kZoomStep, centre);
    case Qt::Key_Minus:
      return ZoomBy(1 / kZoomStep, centre);
    case Qt::Key_0:
      ownSizeWanted_ = false;
      Fit();
      update();
      return;
    case Qt::Key_1:
      return ShowOwnSize();
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Close();
    default:
      QWidget::keyPressEvent(event);
  }
}

void CloserLook::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int units = event->angleDelta().y();
  if (units != 0) ZoomBy(std::pow(kZoomStep, units / 120.0), event->position());
}

// A click closes the look once the button comes up; a press that moves pans a zoomed picture,
// or drags a fitted one out of the window.
void CloserLook::mousePressEvent(QMouseEvent* event) {
  event->accept();
  pressed_ = event->button();
  pressedAt_ = lastAt_ = event->position().toPoint();
  panning_ = false;
}

void CloserLook::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ == Qt::NoButton) return;
  const QPoint at = event->position().toPoint();
  if (!panning_) {
    if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    if (fitted_ || pressed_ != Qt::LeftButton) {
      const bool drag = pressed_ == Qt::LeftButton && !image_.isNull();
      pressed_ = Qt::NoButton;  // no click any more
      if (drag) emit DragOutRequested(box_, image_);
      return;
    }
    panning_ = true;
    setCursor(Qt::ClosedHandCursor);
  }
  Pan(at - lastAt_);
  lastAt_ = at;
}

void CloserLook::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool click = pressed_ == event->button() && !panning_;
  if (panning_) setCursor(Qt::OpenHandCursor);
  pressed_ = Qt::NoButton;
  panning_ = false;
  if (click && rect().contains(event->position().toPoint())) Close();
}

// Tab stays here: the controls under the look cannot be seen.
bool CloserLook::focusNextPrevChild(bool) { return true; }

QString CloserLook::HintLine() const {
  QString line = BoxName(box_) + QStringLiteral("   ");
  if (naturalKnown_ && !image_.isNull()) line += QStringLiteral("%1%   ").arg(qRound(scale_ * 100));
  line += fitted_ ? QString::fromUtf8("← → 切换 · 滚轮缩放 · 0 适合窗口 · 1 原始大小 · Esc 关闭")
                  : QString::fromUtf8("拖动或方向键移动 · 0 适合窗口 · 1 原始大小 · Esc 关闭");
  return line;
}

void CloserLook::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const QRect view = Viewport();
  painter.setPen(kForeground);
  if (!image_.isNull()) {
    const QRectF target = PictureRect().toRect();
    const QRectF visible = target.intersected(QRectF(view));
    // Only the part on screen is drawn: a zoomed picture may be many times the window's size.
    const double across = image_.width() / target.width();
    const double down = image_.height() / target.height();
    const QRectF source((visible.x() - target.x()) * across, (visible.y() - target.y()) * down,
                        visible.width() * across, visible.height() * down);
    painter.setBrushOrigin(target.topLeft());
    painter.fillRect(visible, Checkerboard());  // under a transparent picture
    // Shrunk or slightly enlarged, smoothly; enlarged to twice or more (a small picture on a
    // high-density screen, or zoomed in), pixel for pixel, crisp.
    const double enlarged = target.width() * devicePixelRatioF() / image_.width();
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          enlarged < 2 && std::abs(enlarged - 1) > 1e-3);
    painter.drawImage(visible, image_, source);
  } else {
    painter.drawText(
        view, Qt::AlignCenter,
        undecodable_ ? QString::fromUtf8("无法显示\n") + why_ : QString::fromUtf8("载入中…"));
  }
  const QRect hint(kMargin, height() - kMargin - kHintHeight, width() - 2 * kMargin, kHintHeight);
  painter.drawText(hint, Qt::AlignCenter, HintLine());
}

}  // namespace gallery
