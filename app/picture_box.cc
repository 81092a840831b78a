#include "app/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/qt_text.h"

namespace gallery {
namespace {

// The decoded pixels as an image that shares them: it keeps the picture alive for as long as it
// exists itself.
QImage Wrap(const std::shared_ptr<const DecodedPicture>& picture, double pixelRatio) {
  if (!picture || picture->empty()) return QImage();
  auto* owner = new std::shared_ptr<const DecodedPicture>(picture);
  QImage image(
      picture->rgba.data(), picture->width, picture->height, picture->width * 4,
      QImage::Format_RGBA8888,
      [](void* held) { delete static_cast<std::shared_ptr<const DecodedPicture>*>(held); }, owner);
  image.setDevicePixelRatio(pixelRatio);
  return image;
}

}  // namespace

PictureBox::PictureBox(int number, QWidget* parent) : QWidget(parent), number_(number) {
  setObjectName(QString::fromUtf8("图片框") + QString::number(number));
  setCursor(Qt::PointingHandCursor);
  UpdateDescription();
}

Bytes PictureBox::bytes() const {
  return content_.state == BoxState::kPicture && content_.bytes ? *content_.bytes : Bytes();
}

void PictureBox::SetContent(const BoxContent& content, double pixelRatio) {
  content_ = content;
  image_ = content_.state == BoxState::kPicture ? Wrap(content_.picture, pixelRatio) : QImage();
  shown_ = QImage();
  setToolTip(content_.state == BoxState::kFailed ? FromGbk(content_.why) : QString());
  UpdateDescription();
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

void PictureBox::UpdateDescription() {
  const QString number =
      QString::fromUtf8("图片 %1/%2").arg(number_ - kFirstBox + 1).arg(kBoxCount);
  setAccessibleName(number);
  switch (content_.state) {
    case BoxState::kEmpty:
      setAccessibleDescription(QString::fromUtf8("空"));
      break;
    case BoxState::kLoading:
      setAccessibleDescription(QString::fromUtf8("载入中"));
      break;
    case BoxState::kPicture:
      setAccessibleDescription(QString::fromUtf8("单击保存到桌面"));
      break;
    case BoxState::kFailed:
      setAccessibleDescription(QString::fromUtf8("未能载入: ") + FromGbk(content_.why));
      break;
  }
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  if (!image_.isNull()) {
    // The picture is decoded for the largest box the screen allows; a smaller box shows it
    // scaled down once, smoothly (area-averaged), then drawn 1:1 until the size changes again.
    const QRect target = PictureArea();
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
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

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Pressed(number_);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace gallery
