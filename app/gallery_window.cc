#include "app/gallery_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include "app/album_index.h"
#include "app/gallery_state.h"
#include "app/navigation.h"
#include "app/picture_box.h"
#include "app/picture_decoder.h"
#include "app/saving.h"
#include "platform/codepage.h"
#include "text/threads.h"

namespace gallery {
namespace {

constexpr int kBoxHeight = 144;
constexpr int kMessageMilliseconds = 4000;
const char kLabelText[] = "单击图片下载";
constexpr int kRows[] = {8, 160, 312, 464};
constexpr int kColumns[] = {8, 192, 376, 560, 752};

QString ToQString(const Text& text) {
  const std::u16string wide = platform::GbkToUtf16(text.view());
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// The picture as an image no larger than `fit`: a box keeps only what it can show.
QImage ToImage(const DecodedPicture& picture, QSize fit) {
  if (picture.empty()) return QImage();
  const QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4,
                     QImage::Format_RGBA8888);
  if (image.width() <= fit.width() && image.height() <= fit.height()) {
    return image.copy();  // the decoded buffer goes away with the picture
  }
  return image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// What the label says after a press, in two short lines that fit its 96 × 40 pixels.
QString SaveMessage(const SaveOutcome& outcome, const QString& path) {
  switch (outcome.kind) {
    case SaveOutcome::Kind::kSaved:
      return QString::fromUtf8("已存到桌面\n") + QFileInfo(path).fileName();
    case SaveOutcome::Kind::kNothingToSave:
      return QString::fromUtf8("未能保存:\n没有图片");
    case SaveOutcome::Kind::kNoFolder:
      return QString::fromUtf8("未能保存:\n无法使用桌面");
    case SaveOutcome::Kind::kWriteFailed:
      return QString::fromUtf8("未能保存:\n无法写入桌面");
    case SaveOutcome::Kind::kNoFreeName:
      return QString::fromUtf8("未能保存:\n编号已全部用完");
  }
  return QString();
}

double ScreenPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

GalleryWindow::GalleryWindow() : pixelRatio_(ScreenPixelRatio()) {
  setObjectName(QString::fromUtf8("窗口"));
  setWindowTitle(QString::fromUtf8("个性头像浏览"));
  setGeometry(50, 50, 938, 646);
  setFixedSize(938, 646);
  BuildControls();
}

void GalleryWindow::BuildControls() {
  for (int box = kFirstBox; box <= kLastBox; ++box) {
    const int index = box - kFirstBox;
    const int x = kColumns[index % 5];
    auto* picture = new PictureBox(box, this);
    picture->setGeometry(x, kRows[index / 5], x == 560 ? 184 : 176, kBoxHeight);
    connect(picture, &PictureBox::Pressed, this, [this](int number) { SaveAndTell(number); });
    boxes_[box] = picture;
  }
  combo_ = new QComboBox(this);
  combo_->setObjectName(QString::fromUtf8("组合框1"));
  combo_->setEditable(false);
  combo_->setGeometry(624, 472, 96, 20);
  QPalette palette = combo_->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Button, Qt::white);
  combo_->setPalette(palette);

  previous_ = new QPushButton(QString::fromUtf8("上一页"), this);
  previous_->setObjectName(QString::fromUtf8("按钮1"));
  previous_->setGeometry(624, 512, 96, 40);
  connect(previous_, &QPushButton::clicked, this, [this] { RunDownloadingHandler(PreviousAlbum); });

  next_ = new QPushButton(QString::fromUtf8("下一页"), this);
  next_->setObjectName(QString::fromUtf8("按钮2"));
  next_->setGeometry(776, 512, 96, 40);
  connect(next_, &QPushButton::clicked, this, [this] { RunDownloadingHandler(NextAlbum); });

  // Left and Right step like the two buttons. A button's own shortcut fires only while the
  // button is enabled, and, being a window shortcut, leaves the combo box the keys it uses
  // (Up, Down, Page Up/Down, Home, End, typing) and an open drop-down list all of its keys.
  previous_->setShortcut(Qt::Key_Left);
  next_->setShortcut(Qt::Key_Right);

  // Ctrl+Q closes the window like the window manager's close button does.
  auto* quit = new QShortcut(QKeySequence::Quit, this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);

  label_ = new QLabel(QString::fromUtf8(kLabelText), this);
  label_->setObjectName(QString::fromUtf8("标签1"));
  label_->setGeometry(408, 512, 96, 40);
  labelRestore_ = new QTimer(this);
  labelRestore_->setSingleShot(true);
  connect(labelRestore_, &QTimer::timeout, this, [this] {
    label_->setText(QString::fromUtf8(kLabelText));
    label_->setToolTip(QString());
  });
}

// Input that arrives meanwhile is kept by the event pump and handled after the handler returns.
void GalleryWindow::RunDownloadingHandler(void (*handler)(Controls&)) {
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  handler(*this);
  QGuiApplication::restoreOverrideCursor();
}

void GalleryWindow::SaveAndTell(int box) {
  const SaveOutcome outcome = SavePicture(*this, box);
  const QString path = QFile::decodeName(QByteArray::fromStdString(outcome.path));
  ShowLabelMessage(SaveMessage(outcome, path), path);
}

// The label's place shows the message for a few seconds, then the invitation again; the full
// path, when there is one, is in its tool tip. No dialog, and the layout stays as it is.
void GalleryWindow::ShowLabelMessage(const QString& message, const QString& detail) {
  label_->setText(message);
  label_->setToolTip(detail);
  labelRestore_->start(kMessageMilliseconds);
}

void GalleryWindow::HandleWindowCreated() {
  SetButtonDisabled(Button::kPrevious, true);
  // Index runs wait for the start-up worker's first list page; without the worker none comes.
  if (!StartThread([this](int) { LoadStartupAlbum(*this); })) StoreListPage(Text());
}

void GalleryWindow::HandleWindowActivated() {
  (void)StartThread([this](int) { LoadAlbumIndex(*this); });
}

bool GalleryWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) HandleWindowActivated();
  return QWidget::event(event);
}

void GalleryWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (closeAction_) closeAction_();
}

// Runs fn on the window thread: at once when called there, otherwise queued (for calls that
// return nothing) or waited for (for calls that return a value). The window thread never waits
// for a worker, so waiting here cannot deadlock.
template <typename Fn>
auto GalleryWindow::OnWindowThread(Fn fn) {
  using Result = decltype(fn());
  if (QThread::currentThread() == thread()) return fn();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        this, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

void GalleryWindow::SetButtonDisabled(Button button, bool disabled) {
  OnWindowThread(
      [=, this] { (button == Button::kPrevious ? previous_ : next_)->setDisabled(disabled); });
}

int GalleryWindow::GetCurrentItem() {
  return OnWindowThread([this] { return combo_->currentIndex(); });
}

void GalleryWindow::SetCurrentItem(int index) {
  OnWindowThread([=, this] {
    const int clamped = index < -1 ? -1 : std::min(index, combo_->count() - 1);
    combo_->setCurrentIndex(clamped);
  });
}

// Each item keeps its exact Text in its data: the shown UTF-16 text cannot hold bytes that are
// not GBK, and GetComboText must give back exactly what AddComboItem was given.
Text GalleryWindow::GetComboText() {
  return OnWindowThread([this] {
    const QByteArray bytes = combo_->currentData().toByteArray();
    return Text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  });
}

void GalleryWindow::AddComboItem(const Text& text) {
  OnWindowThread([this, item = ToQString(text),
                  bytes = QByteArray(text.view().data(), static_cast<qsizetype>(text.size()))] {
    // QComboBox selects the first item added to an empty box; the selection must not change.
    const int before = combo_->currentIndex();
    combo_->addItem(item, bytes);
    combo_->setCurrentIndex(before);
  });
}

void GalleryWindow::SetPicture(int box, const Bytes& bytes) {
  if (box < kFirstBox || box > kLastBox) return;
  const std::uint64_t stamp = ++pictureCalls_;
  // Decoding happens on the calling thread, at the size the box is drawn at.
  const QSize fit(static_cast<int>(184 * pixelRatio_), static_cast<int>(kBoxHeight * pixelRatio_));
  QImage image = ToImage(DecodePicture(bytes.view(), fit.width(), fit.height()), fit);
  OnWindowThread([this, box, stamp, bytes, image = std::move(image)]() mutable {
    if (stamp < boxStamps_[box]) return;  // a later call has already set this box
    boxStamps_[box] = stamp;
    boxes_[box]->SetContent(std::move(bytes), std::move(image));
  });
}

Bytes GalleryWindow::GetPicture(int box) {
  if (box < kFirstBox || box > kLastBox) return Bytes();
  return OnWindowThread([this, box] { return boxes_[box]->bytes(); });
}

}  // namespace gallery
