#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/engine/controls.h"
#include "app/window/animation_player.h"
#include "platform/held_data.h"

namespace gallery {

// A closer look at one picture of the album on screen: a child widget that covers the whole
// window and shows the picture fitted into it, aspect ratio kept, never enlarged: a picture
// smaller than the window is shown at its own size (one picture pixel a logical pixel, as a
// browser shows it at 100%). The picture lies on an opaque checkerboard, so a transparent one
// reads the same on any theme.
//
// The mouse wheel (with Ctrl or without) zooms around the pointer, + (or =) and - zoom by steps,
// 0 fits the picture again and 1 shows it at its own size. While zoomed, dragging with the mouse
// and the arrow keys move the picture; while fitted, dragging takes the picture out of the window,
// and Left and Right step to the previous or next box that has a picture (boxes that are empty,
// loading or failed are skipped). Esc, Space, Enter or a click (released without moving) close
// it. While it is open it has the keyboard focus and takes those keys before any window
// shortcut, so they never change the album.
//
// The picture is decoded for the window's size off the window thread by `decode`; meanwhile the
// box's own small picture is shown enlarged. Zooming in past what that decode holds asks for a
// full-size decode, and shows what it has meanwhile. A decoded picture that arrives after the
// look has moved on to another picture, or closed, is dropped. Bytes that cannot be decoded show
// "无法显示" and why.
class CloserLook : public QWidget {
  Q_OBJECT

 public:
  // What box `box` holds now.
  using ContentOf = std::function<BoxContent(BoxNumber box)>;
  // Decodes bytes to fit width × height device pixels (0, 0: full size) somewhere else and calls
  // done on the window thread, possibly before it returns.
  using Decode =
      std::function<void(std::shared_ptr<const HeldData> bytes, int width, int height,
                         std::function<void(std::shared_ptr<const DecodedPicture>)> done)>;

  // Hidden until Open; follows the size of `window`, its parent.
  CloserLook(QWidget* window, ContentOf contentOf, Decode decode);

  // Shows box's picture, fitted, and takes the focus; false (and nothing shown) when the box has
  // no picture. Open(box 4) shows "图片 3/17".
  bool Open(BoxNumber box);
  // Hides the look; Closed(box) tells which box it showed last.
  void Close();
  // The box shown, or nullopt when closed.
  [[nodiscard]] std::optional<BoxNumber> box() const {
    return isVisible() ? std::optional<BoxNumber>(box_) : std::nullopt;
  }
  // Whether the picture shown is one decoded for the look (not the box's small one).
  [[nodiscard]] bool ShowsFullPicture() const { return full_; }
  // The picture being shown (null when it cannot be shown).
  [[nodiscard]] const QImage& image() const { return image_; }
  // Shows frame in place of the picture's image, at the same place and size: the next frame of
  // an animation.
  void SetFrame(const QImage& frame);
  // How the look plays an animated picture; without it, the first frame stands.
  void SetAnimation(AnimationContext animation) { animation_ = std::move(animation); }
  // Whether the look plays an animation now.
  [[nodiscard]] bool Animates() const { return player_ && !player_->Stopped(); }
  // Logical pixels a picture pixel takes on screen: 1 at 100%. While the picture's own size is
  // not known yet (a large picture decoded for the window), a pixel of what was decoded.
  [[nodiscard]] double zoom() const { return scale_; }
  // Whether the picture is fitted to the window (it follows the window's size).
  [[nodiscard]] bool fitted() const { return fitted_; }
  // Where the picture lies, in the look's coordinates; it may reach past the look when zoomed.
  [[nodiscard]] QRectF PictureRect() const;

 signals:
  void Closed(BoxNumber box);
  // A drag out of the fitted picture: box's bytes, and shown, the image on screen.
  void DragOutRequested(BoxNumber box, const QImage& shown);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Show(BoxNumber box, const BoxContent& content);
  void Step(int direction);
  // asked: the size the decode was asked to fit, null for full size.
  void Decoded(std::uint64_t request, QSize asked, std::shared_ptr<const DecodedPicture> picture);
  void AskDecode(int width, int height);
  void SetImage(const QImage& image, QSizeF natural, bool naturalKnown);
  [[nodiscard]] QRect Viewport() const;
  [[nodiscard]] double FitScale() const;
  void Fit();
  // Zooms to scale, keeping the picture's point under `anchor` (look coordinates) where it is.
  void ZoomTo(double scale, QPointF anchor);
  void ZoomBy(double factor, QPointF anchor);
  void ShowOwnSize();
  void Pan(QPointF by);
  void KeepInView();
  void AskFullSizeWhenNeeded();
  [[nodiscard]] QString HintLine() const;

  ContentOf contentOf_;
  Decode decode_;
  BoxNumber box_ = kAllBoxes.front();
  std::uint64_t request_ = 0;  // the decode whose result is wanted
  std::shared_ptr<const HeldData> bytes_;
  AnimationContext animation_;
  std::unique_ptr<AnimationPlayer> player_;
  QImage image_;  // what is painted, stretched over PictureRect
  // The picture's own size in pixels, as far as known: until a decode shows it, the size of the
  // image held.
  QSizeF natural_;
  bool naturalKnown_ = false;
  bool full_ = false;
  bool fullSizeAsked_ = false;
  bool ownSizeWanted_ = false;  // 1 was pressed before the picture's own size was known
  bool undecodable_ = false;
  QString why_;  // why the picture cannot be shown
  double scale_ = 1;
  bool fitted_ = true;
  QPointF origin_;  // the picture's top left corner, in the look's coordinates
  // A press that may still become a click, a pan or a drag out.
  Qt::MouseButton pressed_ = Qt::NoButton;
  QPoint pressedAt_;
  QPoint lastAt_;
  bool panning_ = false;
};

}  // namespace gallery
