#include "app/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace gallery {

PictureBox::PictureBox(int number, QWidget* parent) : QWidget(parent), number_(number) {
  setObjectName(QString::fromUtf8("图片框") + QString::number(number));
  setCursor(Qt::PointingHandCursor);
}

void PictureBox::SetContent(Bytes bytes, QImage image) {
  bytes_ = std::move(bytes);
  image_ = std::move(image);
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                     fitted);
  painter.drawImage(target, image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Pressed(number_);
}

}  // namespace gallery
