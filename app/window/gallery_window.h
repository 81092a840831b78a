#pragma once

#include <QKeyCombination>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/engine/controls.h"
#include "app/engine/saved_pictures.h"
#include "app/window/animation_player.h"
#include "app/window/drag_files.h"
#include "app/window/window_layout.h"
#include "platform/held_data.h"

class QComboBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTimer;

namespace gallery {

class AlbumCommands;
class AlbumDownload;
class BackgroundWork;
class CloserLook;
class PictureBox;
struct AlbumDownloadReport;
struct SaveOutcome;

// The program's one window: seventeen picture boxes, the album drop-down 组合框1, the buttons
// 按钮1 "上一页" and 按钮2 "下一页", the label 标签1 and a status line 标签2. It only renders and
// forwards input: it sends the album logic commands (app/engine/album_commands.h) and the album
// logic answers through the Controls operations it implements, all on the window thread. Nothing
// here waits for the network or the disk: a press on a picture hands the picture's bytes to the
// background work's saving lane, and the label tells for a few seconds where the picture went or
// why it could not be saved (or that it waits behind an earlier save). While a page the screen
// needs is late, a busy bar left of the drop-down moves, and Esc stops the wait.
class GalleryWindow : public QWidget, public Controls {
  Q_OBJECT

 public:
  GalleryWindow();

  // Wires buttons, keys, the drop-down and activation to commands, and hands saves and decodes
  // to work; call once, before show().
  void Attach(AlbumCommands& commands, BackgroundWork& work);
  // Runs fn on the window thread soon, in order. Safe from any thread: the background work hands
  // its results in through it.
  void Post(std::function<void()> fn);
  // The device pixel ratio pictures are decoded for.
  [[nodiscard]] double PixelRatio() const { return pixelRatio_; }
  // The size pictures are best decoded to, in device pixels: a picture box's as large as the
  // screen lets the window grow, so a grown window shows them as sharp as at first.
  [[nodiscard]] QSize PictureFitPixels() const;

  // What closing the window does besides closing it; the program ends the process there.
  void SetCloseAction(std::function<void()> action) { closeAction_ = std::move(action); }

  // Opens a folder in the desktop's file manager; by default through QDesktopServices. The folder
  // comes as a file URL that holds its path's bytes exactly (app/window/folder_url.h). Tests put
  // a stand-in here.
  using FolderOpener = std::function<void(const QUrl& folder)>;
  void SetFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }
  // The record of pictures saved in earlier runs: a box showing one of them is marked, and its
  // menu opens the folder it went to. Without it, only this run's saves are known.
  void SetSavedPictures(std::shared_ptr<SavedPictures> saved) { savedPictures_ = std::move(saved); }
  // Asks where "另存为…" saves, suggesting a path; the path chosen, or empty when the user
  // cancelled. By default a QFileDialog, which asks before an existing file is replaced.
  using SavePathAsker = std::function<QString(const QString& suggested)>;
  void SetSavePathAsker(SavePathAsker asker) { askSavePath_ = std::move(asker); }
  // What a picture dragged out of box carries (PictureDragData): its bytes as a file named as
  // "另存为…" suggests, and shown, the image on screen. Null when the box shows no picture.
  [[nodiscard]] std::unique_ptr<QMimeData> DragData(BoxNumber box, const QImage& shown);

  void SetButtonDisabled(Button button, bool disabled) override;
  int GetCurrentItem() override;
  void SetCurrentItem(int index) override;
  Text GetComboText() override;
  void AddComboItem(const Text& text) override;
  void SetPicture(int box, const BoxContent& content) override;
  Bytes GetPicture(int box) override;
  void SetStatus(const Text& message) override;
  void SetWaiting(bool waiting) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void BuildButtons();
  void ApplyLayout();
  void PlaceTextControls();
  void SaveAndTell(BoxNumber box);
  // toDesktop: kToDesktop for a click's save, kElsewhere for "另存为…".
  static constexpr bool kToDesktop = true;
  static constexpr bool kElsewhere = false;
  // content: what the box showed when the save was asked for.
  void TellSaved(const SaveOutcome& outcome, const BoxContent& content, bool toDesktop);
  // Marks the boxes showing the picture saved to folder, and keeps the folder for its menu.
  void MarkSaved(const BoxContent& content, const QUrl& folder);
  // Asks the record, off this thread, whether the picture box shows was saved in an earlier run.
  void LookUpSaved(BoxNumber box);
  void ShowLabelMessage(const QString& message, const QString& detail, const QUrl& folder = QUrl());
  void ShowStatus();

  // "保存整个相册" (app/window/album_saving.cc).
  static constexpr QKeyCombination kSaveAlbumKeys{Qt::CTRL | Qt::SHIFT, Qt::Key_S};
  void SaveWholeAlbum();
  void AlbumSaveReported(const AlbumDownloadReport& report);
  // Stops the album save under way; false when there is none.
  bool StopAlbumSave();

  // The picture boxes' menu, closer look and keys (app/window/picture_actions.cc).
  void SetUpPictureActions();
  void StartAnimations();
  void OpenLook(BoxNumber box);
  void LookClosed(BoxNumber box);
  void ShowPictureMenu(BoxNumber box, QPoint globalPos);
  void SaveAs(BoxNumber box);
  void CopyPicture(BoxNumber box);
  // Drags box's picture out of the window, from source (its box or the closer look).
  void DragOut(BoxNumber box, const QImage& shown, QWidget* source);
  void CopyAddress(BoxNumber box);
  void OpenFolder(const QUrl& folder);
  void StepFocus(BoxNumber box, int key);
  void MakeTabStop(BoxNumber box);
  void Decode(std::shared_ptr<const HeldData> bytes, int width, int height,
              std::function<void(std::shared_ptr<const DecodedPicture>)> done);
  [[nodiscard]] QString SuggestedSavePath(BoxNumber box) const;
  [[nodiscard]] PictureBox* BoxWidget(BoxNumber box) const { return boxes_[box]; }
  // The folder the picture content shows was saved to in this run; empty when it was not.
  [[nodiscard]] QUrl SavedFolder(const BoxContent& content) const;

  AlbumCommands* commands_ = nullptr;
  BackgroundWork* work_ = nullptr;
  PerBox<PictureBox*> boxes_;
  QComboBox* combo_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* busy_ = nullptr;  // shown once a wait has lasted a moment
  QTimer* busyDelay_ = nullptr;
  QTimer* labelRestore_ = nullptr;
  QString titleSet_;  // the title this window gave itself last
  WindowLayout layout_;
  const double pixelRatio_;
  std::function<void()> closeAction_;

  // Every animation in the window runs on this clock, within this budget (app/window/
  // animation_player.h).
  AnimationClock* animationClock_ = nullptr;
  FrameBudget frameBudget_;
  CloserLook* look_ = nullptr;
  QPointer<QWidget> focusBeforeLook_;  // where the focus goes back to when the look closes
  FolderOpener openFolder_;
  SavePathAsker askSavePath_;
  DragFiles dragFiles_;  // the pictures dragged out, until the program ends
  // The folder each picture was saved to in this session, by its address, with the bytes saved.
  struct SavedHere {
    std::weak_ptr<const HeldData> bytes;
    QUrl folder;
  };
  std::map<std::string, SavedHere> savedFolders_;
  std::shared_ptr<SavedPictures> savedPictures_;
  bool labelHeld_ = false;    // the pointer is over the label: its message stays
  QString lastSaveAsFolder_;  // where "另存为…" suggests saving next
  QString engineStatus_;      // what the album logic last said of the album on screen
  std::shared_ptr<AlbumDownload> albumSave_;  // the album being saved, if any
  QString albumSaveLine_;                     // its progress, shown on the status line
};

}  // namespace gallery
