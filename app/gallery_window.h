#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "app/controls.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace gallery {

class AlbumEngine;
class PictureBox;
struct SaveOutcome;

// The program's one window: seventeen picture boxes, the album drop-down 组合框1, the buttons
// 按钮1 "上一页" and 按钮2 "下一页", the label 标签1 and a status line 标签2. It only renders and
// forwards input: the album logic runs in the AlbumEngine attached to it, through the Controls
// operations it implements, all on the window thread. Nothing here waits for the network or the
// disk: a press on a picture hands the picture's bytes to a worker to save, and the label tells
// for a few seconds where the picture went or why it could not be saved.
class GalleryWindow : public QWidget, public Controls {
  Q_OBJECT

 public:
  GalleryWindow();

  // Wires buttons, keys, the drop-down and activation to engine; call once, before show().
  void Attach(AlbumEngine& engine);
  // Runs fn on the window thread soon, in order. Safe from any thread: the engine's workers hand
  // their results in through it.
  void Post(std::function<void()> fn);
  // The device pixel ratio pictures are decoded for.
  [[nodiscard]] double PixelRatio() const { return pixelRatio_; }
  // The size pictures are best decoded to, in device pixels: a picture box's as large as the
  // screen lets the window grow, so a grown window shows them as sharp as at first.
  [[nodiscard]] QSize PictureFitPixels() const;

  // What closing the window does besides closing it; the program ends the process there.
  void SetCloseAction(std::function<void()> action) { closeAction_ = std::move(action); }

  void SetButtonDisabled(Button button, bool disabled) override;
  int GetCurrentItem() override;
  void SetCurrentItem(int index) override;
  Text GetComboText() override;
  void AddComboItem(const Text& text) override;
  void SetPicture(int box, const BoxContent& content) override;
  Bytes GetPicture(int box) override;
  void SetStatus(const Text& message) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void BuildButtons();
  void ApplyLayout();
  void SaveAndTell(int box);
  void TellSaved(const SaveOutcome& outcome);
  void ShowLabelMessage(const QString& message, const QString& detail);

  AlbumEngine* engine_ = nullptr;
  std::array<PictureBox*, kLastBox + 1> boxes_{};
  QComboBox* combo_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* labelRestore_ = nullptr;
  QString titleSet_;  // the title this window gave itself last
  const double pixelRatio_;
  std::function<void()> closeAction_;
};

}  // namespace gallery
