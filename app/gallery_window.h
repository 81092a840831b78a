#pragma once

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "app/controls.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace gallery {

class PictureBox;

// The program's one window: seventeen picture boxes, the album drop-down 组合框1, the buttons
// 按钮1 "上一页" and 按钮2 "下一页", and the label 标签1. It only renders and forwards input; the
// album logic runs through the Controls operations it implements. Those may be called from any
// thread: calls from workers are carried out on the window thread. While a click handler
// downloads, the window shows the busy cursor; after every press on a picture the label tells
// for a few seconds where the picture went or why it could not be saved.
class GalleryWindow : public QWidget, public Controls {
  Q_OBJECT

 public:
  GalleryWindow();

  // Runs once when the window and its controls exist: greys out "上一页" and starts the start-up
  // worker.
  void HandleWindowCreated();
  // Runs on every activation of the window: starts an album-index worker.
  void HandleWindowActivated();

  // What closing the window does besides closing it; the program ends the process there.
  void SetCloseAction(std::function<void()> action) { closeAction_ = std::move(action); }

  void SetButtonDisabled(Button button, bool disabled) override;
  int GetCurrentItem() override;
  void SetCurrentItem(int index) override;
  Text GetComboText() override;
  void AddComboItem(const Text& text) override;
  void SetPicture(int box, const Bytes& bytes) override;
  Bytes GetPicture(int box) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  template <typename Fn>
  auto OnWindowThread(Fn fn);
  void RunDownloadingHandler(void (*handler)(Controls&));
  void SaveAndTell(int box);
  void ShowLabelMessage(const QString& message, const QString& detail);

  std::array<PictureBox*, kLastBox + 1> boxes_{};
  QComboBox* combo_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* label_ = nullptr;
  QTimer* labelRestore_ = nullptr;
  // SetPicture calls are stamped in the order they are made; a box takes content only with a
  // later stamp than it holds, so a worker's call carried out late never undoes a later one.
  std::atomic<std::uint64_t> pictureCalls_{0};
  std::array<std::uint64_t, kLastBox + 1> boxStamps_{};  // window thread only
  // Read on worker threads to decode at the size a box is drawn at.
  const double pixelRatio_;
  std::function<void()> closeAction_;
};

}  // namespace gallery
