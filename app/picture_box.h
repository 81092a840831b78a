#pragma once

#include <QImage>
#include <QWidget>

#include "app/controls.h"

namespace gallery {

// One picture box. It shows what the album logic gave it: a picture fitted into its area with the
// aspect ratio kept, a loading mark, a failure mark (the reason in its tool tip), or nothing for
// a box the album has no picture for. It keeps the exact bytes of its picture for saving.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  PictureBox(int number, QWidget* parent);

  [[nodiscard]] int number() const { return number_; }
  [[nodiscard]] const BoxContent& content() const { return content_; }
  // The bytes of the picture shown; empty when none is.
  [[nodiscard]] Bytes bytes() const;
  // Takes the content; the image wraps the decoded pixels without copying them.
  void SetContent(const BoxContent& content, double pixelRatio);

 signals:
  void Pressed(int number);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double-click is not a second save.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void UpdateDescription();

  int number_;
  BoxContent content_;
  QImage image_;
};

}  // namespace gallery
