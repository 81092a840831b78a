#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/engine/controls.h"
#include "app/window/animation_player.h"

class QPainter;

namespace gallery {

// What the window calls a box wherever it names it: BoxName(box 4) is "图片 3/17".
[[nodiscard]] QString BoxName(BoxNumber box);

// One picture box. It shows what the album logic gave it: a picture fitted into its area with the
// aspect ratio kept, a loading mark, a failure mark (the reason in its tool tip), or nothing for
// a box the album has no picture for. It keeps the exact bytes of its picture for saving.
//
// A left click saves: the button comes up inside the box without the pointer having moved
// further than the desktop's drag distance; a press that moves further drags the picture out
// instead (when the box shows one), and the second click of a double-click does not save again.
// A bytes' picture it cannot show is marked "无法显示", and why in its tool tip.
//
// It takes the keyboard focus (drawn as a frame in the palette's highlight colour): the arrow
// keys ask to move the focus to a neighbour (and, taken before any window shortcut, never step
// albums), Enter and Space ask for a closer look, Ctrl+S saves like a click, and the Menu key or
// Shift+F10 open the picture's menu like a right-click. A middle click asks for a closer look.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  PictureBox(BoxNumber number, QWidget* parent);

  [[nodiscard]] BoxNumber number() const { return number_; }
  [[nodiscard]] const BoxContent& content() const { return content_; }
  // The bytes of the picture shown; empty when none is.
  [[nodiscard]] std::shared_ptr<const HeldData> bytes() const;
  // Takes the content; the image wraps the decoded pixels without copying them. Whether the
  // content is another picture than the one shown (the same one given again changes nothing).
  bool SetContent(const BoxContent& content, double pixelRatio);
  // Marks the picture shown as saved before ("已保存" in a corner, and in what screen readers
  // hear). A new picture clears the mark.
  void SetSaved(bool saved);
  [[nodiscard]] bool saved() const { return saved_; }
  // Shows frame in place of the picture's image, at the same size on screen: the next frame of
  // an animation.
  void SetFrame(const QImage& frame);
  // How the box plays an animated picture; without it, the first frame stands.
  void SetAnimation(AnimationContext animation) { animation_ = std::move(animation); }
  // Whether the box plays an animation now.
  [[nodiscard]] bool Animates() const { return player_ && !player_->Stopped(); }
  // Which frame of its animation the box shows; none for a still picture, and before the player
  // shows its first frame.
  [[nodiscard]] std::optional<int> ShownFrame() const {
    if (!player_ || !player_->frame()) return std::nullopt;
    return player_->FrameIndex();
  }
  // The image on screen; null when the box shows no picture.
  [[nodiscard]] const QImage& image() const { return image_; }
  // How much the window is scaled from its design size: a picture smaller than the box grows
  // with it, so the album looks the same at any window size. SetScale(1.5) in a window 1.5 times
  // the design's size.
  void SetScale(double scale);

 signals:
  // A click or Ctrl+S: save the picture.
  void Pressed(BoxNumber number);
  // A press that moved: drag the picture out; shown is the image on screen.
  void DragOutRequested(BoxNumber number, const QImage& shown);
  void LookRequested(BoxNumber number);
  // globalPos: where the menu goes, on the screen.
  void MenuRequested(BoxNumber number, QPoint globalPos);
  // An arrow key (or Home, End) while the box has the focus.
  void FocusStepRequested(BoxNumber number, int key);
  void FocusEntered(BoxNumber number);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The second press of a double-click is not a second save.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void StartAnimation(double pixelRatio);
  [[nodiscard]] bool StandsStill() const;
  void UpdateDescription();
  void PaintSavedMark(QPainter& painter);
  [[nodiscard]] QRect PictureArea() const;
  void PaintContent(QPainter& painter);

  BoxNumber number_;
  BoxContent content_;
  bool saved_ = false;
  QImage image_;
  // image_ smoothly scaled to the size it was last painted at, in device pixels: made again only
  // when that size changes.
  QImage shown_;
  AnimationContext animation_;
  std::unique_ptr<AnimationPlayer> player_;
  double scale_ = 1;
  // The button of a press that may still become a click, and where it went down.
  Qt::MouseButton pressed_ = Qt::NoButton;
  QPoint pressedAt_;
};

}  // namespace gallery
