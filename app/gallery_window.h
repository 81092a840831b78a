#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "app/controls.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace gallery {

class PictureBox;

// The program's one window: seventeen picture boxes, the album drop-down 组合框1, the buttons
// 按钮1 "上一页" and 按钮2 "下一页", and the label 标签1. It only renders and forwards input; the
// album logic runs through the Controls operations it implements. Those may be called from any
// thread: calls from workers are carried out on the window thread.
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

  std::array<PictureBox*, kLastBox + 1> boxes_{};
  QComboBox* combo_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* label_ = nullptr;
  // Read on worker threads to decode at the size a box is drawn at.
  const double pixelRatio_;
  std::function<void()> closeAction_;
};

}  // namespace gallery
