// What the window does with one picture besides a press: its menu, the closer look, "另存为…",
// copying, opening the folder it went to, and the keys that move between the boxes.

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <chrono>

#include "app/engine/album_commands.h"
#include "app/engine/background_work.h"
#include "app/engine/saving.h"
#include "app/pictures/frame_reader.h"
#include "app/pictures/picture_fit.h"
#include "app/window/box_keyboard.h"
#include "app/window/closer_look.h"
#include "app/window/gallery_window.h"
#include "app/window/picture_box.h"
#include "app/window/picture_image.h"
#include "app/window/picture_menu.h"
#include "app/window/qt_text.h"
#include "app/window/save_name.h"

namespace gallery {
namespace {

QString DefaultSavePath(QWidget* parent, const QString& suggested) {
  QFileDialog dialog(parent, QString::fromUtf8("另存为"), QFileInfo(suggested).absolutePath());
  dialog.setNameFilters(SaveAsFilters());
  dialog.selectNameFilter(SaveAsFilterFor(suggested));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Qt's own dialog, never the desktop's (GTK's, through a platform theme): it speaks the window's
  // language, keeps its state where the program keeps its own, and takes Ctrl+Q below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(QFileInfo(suggested).fileName());
  // The dialog is modal and would hold the window's Ctrl+Q back: it ends the program from here too.
  auto* quit = new QShortcut(QKeySequence::Quit, &dialog);
  QObject::connect(quit, &QShortcut::activated, parent, &QWidget::close);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace

void GalleryWindow::SetUpPictureActions() {
  openFolder_ = [](const QUrl& folder) { QDesktopServices::openUrl(folder); };
  askSavePath_ = [this](const QString& suggested) { return DefaultSavePath(this, suggested); };
  look_ = new CloserLook(
      this, [this](BoxNumber box) { return BoxWidget(box)->content(); },
      [this](auto bytes, int width, int height, auto done) {
        Decode(std::move(bytes), width, height, std::move(done));
      });
  connect(look_, &CloserLook::Closed, this, [this](BoxNumber box) { LookClosed(box); });
  connect(look_, &CloserLook::DragOutRequested, this,
          [this](BoxNumber box, const QImage& shown) { DragOut(box, shown, look_); });
  for (PictureBox* picture : boxes_) {
    connect(picture, &PictureBox::LookRequested, this, [this](BoxNumber n) { OpenLook(n); });
    connect(picture, &PictureBox::MenuRequested, this,
            [this](BoxNumber n, QPoint at) { ShowPictureMenu(n, at); });
    connect(picture, &PictureBox::FocusStepRequested, this,
            [this](BoxNumber n, int key) { StepFocus(n, key); });
    connect(picture, &PictureBox::FocusEntered, this, [this](BoxNumber n) { MakeTabStop(n); });
    connect(picture, &PictureBox::DragOutRequested, this,
            [this, picture](BoxNumber n, const QImage& shown) { DragOut(n, shown, picture); });
  }
  // The grid comes last in the Tab order, so that at start the drop-down has the focus and Left
  // and Right step albums, as they always did.
  QWidget* before = next_;
  for (PictureBox* picture : boxes_) {
    QWidget::setTabOrder(before, picture);
    before = picture;
  }
  MakeTabStop(kAllBoxes.front());
  labelRestore_->setObjectName(QStringLiteral("labelRestore"));
  label_->installEventFilter(this);
  // The link is the folder's URL itself.
  connect(label_, &QLabel::linkActivated, this,
          [this](const QString& link) { OpenFolder(QUrl(link, QUrl::StrictMode)); });
  connect(labelRestore_, &QTimer::timeout, this, [this] { label_->setAccessibleName(QString()); });
}

// ---- The closer look ----

void GalleryWindow::OpenLook(BoxNumber box) {
  if (look_->isVisible()) return;
  focusBeforeLook_ = QApplication::focusWidget();
  look_->Open(box);
}

// The focus goes back where it was; when it was on a picture, to the picture looked at last.
void GalleryWindow::LookClosed(BoxNumber box) {
  if (qobject_cast<PictureBox*>(focusBeforeLook_.data())) {
    MakeTabStop(box);
    BoxWidget(box)->setFocus(Qt::OtherFocusReason);
  } else if (focusBeforeLook_) {
    focusBeforeLook_->setFocus(Qt::OtherFocusReason);
  }
}

// On the background work's decoding threads.
void GalleryWindow::Decode(std::shared_ptr<const HeldData> bytes, int width, int height,
                           std::function<void(std::shared_ptr<const DecodedPicture>)> done) {
  work_->DecodeInBackground(std::move(bytes), width, height, std::move(done));
}

// ---- The menu ----

// By the address, and only for the bytes that were saved: new bytes from the same address (after
// F5) are another picture, which was not saved.
QUrl GalleryWindow::SavedFolder(const BoxContent& content) const {
  if (content.state != BoxState::kPicture || !content.bytes) return QUrl();
  const auto saved = savedFolders_.find(content.url.str());
  if (saved == savedFolders_.end() || saved->second.bytes.lock() != content.bytes) return QUrl();
  return saved->second.folder;
}

void GalleryWindow::ShowPictureMenu(BoxNumber box, QPoint globalPos) {
  const BoxContent& content = BoxWidget(box)->content();
  const bool hasPicture = content.state == BoxState::kPicture && content.bytes;
  const QUrl folder = SavedFolder(content);
  PictureMenuActions actions;
  actions.look = [this, box] { OpenLook(box); };
  actions.save = [this, box] { SaveAndTell(box); };
  actions.saveAs = [this, box] { SaveAs(box); };
  if (const std::optional<Text> album = commands_->ShownAlbum(); album && !album->empty()) {
    actions.saveAlbum = [this] { SaveWholeAlbum(); };
  }
  actions.copyPicture = [this, box] { CopyPicture(box); };
  actions.copyAddress = [this, box] { CopyAddress(box); };
  actions.openFolder = [this, folder] { OpenFolder(folder); };
  OpenPictureMenu(this, globalPos, hasPicture, !folder.isEmpty(), std::move(actions));
}

QString GalleryWindow::SuggestedSavePath(BoxNumber box) const {
  QString folder = lastSaveAsFolder_;
  if (folder.isEmpty()) {
    // Whether the desktop is there comes from the saving lane: this thread never waits on a
    // folder that may hang.
    folder = work_->DesktopSeen() ? QFile::decodeName(QByteArray::fromStdString(DesktopFolder()))
                                  : QDir::homePath();
  }
  const QString album =
      commands_ && commands_->ShownAlbum() ? FromGbk(*commands_->ShownAlbum()) : QString();
  const std::shared_ptr<const HeldData> bytes = BoxWidget(box)->bytes();
  return QDir(folder).filePath(
      SuggestedSaveName(album, box, bytes ? bytes->view() : std::string_view(), kNameMaxBytes));
}

// The bytes and name are taken when the entry is chosen; the file is written on the saving lane.
// A file that exists by the time the dialog answers was confirmed by its question about replacing
// it; one that appears only after that is never replaced.
void GalleryWindow::SaveAs(BoxNumber box) {
  const std::shared_ptr<const HeldData> bytes = BoxWidget(box)->bytes();
  if (!bytes || bytes->empty()) return;
  const BoxContent content = BoxWidget(box)->content();
  const QString path = askSavePath_(SuggestedSavePath(box));
  if (path.isEmpty()) return;
  lastSaveAsFolder_ = QFileInfo(path).absolutePath();
  const std::string file = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  // The dialog asked before replacing a file that was there when it answered; whether one is, the
  // saving lane finds out, off this thread.
  const auto answeredAt = std::chrono::system_clock::now();
  auto done = [this, content](SaveOutcome outcome) { TellSaved(outcome, content, kElsewhere); };
  (void)work_->SaveAsInBackground(bytes, file, answeredAt, std::move(done));
}

// The picture as decoded at full size, off this thread; of a picture that moves, the frame on
// screen when the entry was chosen.
void GalleryWindow::CopyPicture(BoxNumber box) {
  const std::shared_ptr<const HeldData> bytes = BoxWidget(box)->content().bytes;
  if (!bytes) return;
  auto copy = [this](const std::shared_ptr<const DecodedPicture>& picture, const char* said) {
    const QImage image = PictureImage(picture, 1.0);
    if (image.isNull()) {
      ShowLabelMessage(QString::fromUtf8("未能复制:\n无法显示"), QString());
      return;
    }
    QGuiApplication::clipboard()->setImage(image);
    ShowLabelMessage(QString::fromUtf8(said), QString());
  };
  const std::optional<int> frame = BoxWidget(box)->ShownFrame();
  if (!frame) {
    Decode(bytes, 0, 0, [copy](auto picture) { copy(picture, "已复制图片"); });
    return;
  }
  auto picture = std::make_shared<DecodedPicture>();
  work_->RunInBackground([bytes, index = *frame, picture] { *picture = DecodeFrame(bytes, index); },
                         [copy, picture] { copy(picture, "已复制图片 (当前一帧)"); });
}

std::unique_ptr<QMimeData> GalleryWindow::DragData(BoxNumber box, const QImage& shown) {
  const BoxContent& content = BoxWidget(box)->content();
  if (content.state != BoxState::kPicture || !content.bytes) return nullptr;
  const QString name = QFileInfo(SuggestedSavePath(box)).fileName();
  return PictureDragData(dragFiles_, content.bytes, name, shown);
}

// The file is written in the program's private folder, in memory, before the drag starts: a
// drop target asks for it at once. QDrag::exec returns once the picture is dropped or let go.
void GalleryWindow::DragOut(BoxNumber box, const QImage& shown, QWidget* source) {
  std::unique_ptr<QMimeData> data = DragData(box, shown);
  if (!data) return;
  auto* drag = new QDrag(source);
  drag->setMimeData(data.release());
  const QPixmap preview = DragPreview(shown, source->devicePixelRatioF());
  if (!preview.isNull()) {
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(preview.deviceIndependentSize().toSize().width() / 2, 0));
  }
  drag->exec(Qt::CopyAction);
}

void GalleryWindow::CopyAddress(BoxNumber box) {
  const BoxContent& content = BoxWidget(box)->content();
  if (content.url.empty()) return;
  QGuiApplication::clipboard()->setText(FromGbk(content.url));
  ShowLabelMessage(QString::fromUtf8("已复制图片地址"), FromGbk(content.url));
}

void GalleryWindow::OpenFolder(const QUrl& folder) {
  if (!folder.isEmpty() && openFolder_) openFolder_(folder);
}

// ---- Keys between the boxes ----

void GalleryWindow::StepFocus(BoxNumber box, int key) {
  const BoxNumber to = NeighbourBox(box, key);
  if (to == box) return;
  MakeTabStop(to);
  BoxWidget(to)->setFocus(Qt::OtherFocusReason);
}

// One tab stop leads into the grid: the box that had the focus last (the first box at start).
// Boxes never take the focus on a click, so after a click Left and Right still step albums.
void GalleryWindow::MakeTabStop(BoxNumber box) {
  for (PictureBox* picture : boxes_) {
    picture->setFocusPolicy(picture->number() == box ? Qt::TabFocus : Qt::NoFocus);
  }
}

}  // namespace gallery
