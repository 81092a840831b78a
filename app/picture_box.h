#pragma once

#include <QImage>
#include <QWidget>

#include "text/text.h"

namespace gallery {

// One picture box: keeps the exact Bytes it was given and shows them, fitted into its area with
// the aspect ratio kept, when they decode as a picture; blank otherwise.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  PictureBox(int number, QWidget* parent);

  [[nodiscard]] int number() const { return number_; }
  [[nodiscard]] const Bytes& bytes() const { return bytes_; }
  // Takes the bytes and the image decoded from them (null when they are not a picture).
  void SetContent(Bytes bytes, QImage image);

 signals:
  void Pressed(int number);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int number_;
  Bytes bytes_;
  QImage image_;
};

}  // namespace gallery
