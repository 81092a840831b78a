#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/engine/controls.h"

namespace gallery {

// A closer look at one picture of the album on screen: a child widget that covers the whole
// window and shows the picture as large as the window allows, aspect ratio kept. Esc, Space,
// Enter or a click closes it; Left and Right step to the previous or next box that has a
// picture (boxes that are empty, loading or failed are skipped). While it is open it has the
// keyboard focus and takes those keys before any window shortcut, so they never change the
// album.
//
// The picture is decoded for the window's size off the window thread by `decode`; meanwhile the
// box's own small picture is shown enlarged. A decoded picture that arrives after the look has
// moved on to another picture, or closed, is dropped. Bytes that cannot be decoded show
// "无法显示".
class CloserLook : public QWidget {
  Q_OBJECT

 public:
  // What box `box` holds now.
  using ContentOf = std::function<BoxContent(BoxNumber box)>;
  // Decodes bytes to fit width × height device pixels somewhere else and calls done on the
  // window thread, possibly before it returns.
  using Decode =
      std::function<void(std::shared_ptr<const Bytes> bytes, int width, int height,
                         std::function<void(std::shared_ptr<const DecodedPicture>)> done)>;

  // Hidden until Open; follows the size of `window`, its parent.
  CloserLook(QWidget* window, ContentOf contentOf, Decode decode);

  // Shows box's picture and takes the focus; false (and nothing shown) when the box has no
  // picture. Open(box 4) shows "图片 3/17".
  bool Open(BoxNumber box);
  // Hides the look; Closed(box) tells which box it showed last.
  void Close();
  // The box shown, or nullopt when closed.
  [[nodiscard]] std::optional<BoxNumber> box() const {
    return isVisible() ? std::optional<BoxNumber>(box_) : std::nullopt;
  }
  // Whether the picture shown is the one decoded for the window (not the box's small one).
  [[nodiscard]] bool ShowsFullPicture() const { return full_; }
  // The picture being shown (null when it cannot be shown).
  [[nodiscard]] const QImage& image() const { return image_; }

 signals:
  void Closed(BoxNumber box);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Show(BoxNumber box, const BoxContent& content);
  void Step(int direction);
  void Decoded(std::uint64_t request, std::shared_ptr<const DecodedPicture> picture);

  ContentOf contentOf_;
  Decode decode_;
  BoxNumber box_ = kAllBoxes.front();
  std::uint64_t request_ = 0;  // the decode whose result is wanted
  QImage image_;
  bool full_ = false;
  bool undecodable_ = false;
};

}  // namespace gallery
