#include "app/window/gallery_window.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "app/engine/album_commands.h"
#include "app/engine/background_work.h"
#include "app/engine/saving.h"
#include "app/window/album_combo.h"
#include "app/window/clock_while_seen.h"
#include "app/window/closer_look.h"
#include "app/window/folder_url.h"
#include "app/window/picture_box.h"
#include "app/window/qt_text.h"
#include "app/window/window_accessibility.h"
#include "app/window/window_layout.h"

namespace gallery {
namespace {

constexpr int kMessageMilliseconds = 4000;
// A wait shorter than this shows nothing: a bar that flashes on every album would be noise.
constexpr int kBusyDelayMilliseconds = 400;
const char kLabelText[] = "单击图片下载";
const char kCaption[] = "个性头像浏览";

// What the label says after a save, in two short lines that fit its 96 × 40 pixels.
QString SaveMessage(const SaveOutcome& outcome, const QString& path, bool toDesktop) {
  switch (outcome.kind) {
    case SaveOutcome::Kind::kSaved:
      return QString::fromUtf8(toDesktop ? "已存到桌面\n" : "已保存\n") +
             QFileInfo(path).fileName();
    case SaveOutcome::Kind::kNothingToSave:
      return QString::fromUtf8("未能保存:\n没有图片");
    case SaveOutcome::Kind::kNoFolder:
      return QString::fromUtf8("未能保存:\n无法使用桌面");
    case SaveOutcome::Kind::kWriteFailed:
      return QString::fromUtf8(toDesktop ? "未能保存:\n无法写入桌面" : "未能保存:\n无法写入");
    case SaveOutcome::Kind::kNoFreeName:
      return QString::fromUtf8("未能保存:\n编号已全部用完");
    case SaveOutcome::Kind::kExists:
      return QString::fromUtf8("未能保存:\n文件已存在");
  }
  return QString();
}

double ScreenPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

// The free area of the screen the window opens on: the screen less its panels and docks.
QRect AvailableArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kDesignWindowSize);
}

// The desktop's smallest readable text size, in points, whether its theme gives it in points or
// in pixels; never above its normal size (`normalPoints`): a desktop that names no small font
// gets Qt's fallback, 12 points, which would make a window at its full size larger than the rest
// of the desktop.
double SmallestReadablePoints(double dpi, double normalPoints) {
  const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
  const double points =
      small.pointSizeF() > 0 ? small.pointSizeF() : small.pixelSize() * 72.0 / std::max(dpi, 1.0);
  return normalPoints > 0 ? std::min(points, normalPoints) : points;
}

// The room a push button's text needs: the text, the style's margin and its frame.
QSize ButtonRoom(const QPushButton& button) {
  const QFontMetrics metrics(button.font());
  const QStyle* style = button.style();
  const int frame = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
                    2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
  return QSize(metrics.horizontalAdvance(button.text()), metrics.height()) + QSize(frame, frame);
}

// The room a drop-down needs for the item it shows, its arrow and its frame.
QSize ComboRoom(const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = false;
  const QFontMetrics metrics(combo.font());
  const QSize text(metrics.horizontalAdvance(combo.currentText()), metrics.height());
  return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &combo);
}

}  // namespace

GalleryWindow::GalleryWindow() : pixelRatio_(ScreenPixelRatio()) {
  InstallWindowAccessibility();
  setObjectName(QString::fromUtf8("窗口"));
  titleSet_ = QString::fromUtf8(kCaption);
  setWindowTitle(titleSet_);
  BuildControls();
  SetUpPictureActions();
  DescribeControls(*this);
  // The design's size where the screen has room for it; resizable and maximisable from there.
  const QRect available = AvailableArea();
  setMinimumSize(MinimumWindowSize(available));
  setGeometry(OpeningGeometry(available));
  ApplyLayout();
}

QSize GalleryWindow::PictureFitPixels() const {
  return LargestBoxPixels(AvailableArea(), pixelRatio_);
}

// Every control follows the window's size, keeping the design's proportions; so does the text,
// down to the desktop's smallest readable size.
void GalleryWindow::ApplyLayout() {
  layout_ = LayOutWindow(size());
  for (BoxNumber box : kAllBoxes) {
    boxes_[box]->setGeometry(layout_.boxes[box]);
    boxes_[box]->SetScale(layout_.scale);
  }
  QFont font = QApplication::font(this);
  font.setPointSizeF(TextPoints(font.pointSizeF(), layout_.scale,
                                SmallestReadablePoints(logicalDpiY(), font.pointSizeF())));
  setFont(font);
  PlaceTextControls();
}

// A control too small for its text at the window's font grows rather than clip it, into free
// space only: the drop-down between the busy bar and the window's edge, the label between the
// grid and the buttons, the status line downwards to the window's bottom. A status longer than
// even that shows its beginning, and whole in its tool tip.
void GalleryWindow::PlaceTextControls() {
  const QRect window = rect();
  for (QPushButton* button : {previous_, next_}) {
    const QRect place = button == previous_ ? layout_.previous : layout_.next;
    button->setGeometry(GrownToHold(place, ButtonRoom(*button), window, false));
  }
  const QRect above = layout_.boxes[*BoxNumber::From(15)];  // the box over the drop-down
  const QRect comboRoom(QPoint(layout_.busy.right() + 1, above.bottom() + 1),
                        QPoint(window.right(), layout_.previous.top() - 1));
  combo_->setGeometry(GrownToHold(layout_.combo, ComboRoom(*combo_), comboRoom, false));
  const QRect labelRoom(QPoint(layout_.boxes[kAllBoxes.back()].right() + 1, 0),
                        QPoint(layout_.previous.left() - 1, window.bottom()));
  // A message wider than its room wraps onto more lines instead of running under the buttons.
  label_->setWordWrap(false);
  QSize labelNeeds = label_->sizeHint();
  if (labelNeeds.width() > labelRoom.width()) {
    label_->setWordWrap(true);
    labelNeeds = QSize(labelRoom.width(), label_->heightForWidth(labelRoom.width()));
  }
  label_->setGeometry(GrownToHold(layout_.label, labelNeeds, labelRoom, false));
  const QRect statusRoom(layout_.status.topLeft(), window.bottomRight());
  status_->setGeometry(GrownToHold(
      layout_.status, QSize(0, status_->heightForWidth(layout_.status.width())), statusRoom, true));
  busy_->setGeometry(layout_.busy);
}

void GalleryWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyLayout();
}

void GalleryWindow::BuildControls() {
  for (BoxNumber box : kAllBoxes) {
    auto* picture = new PictureBox(box, this);
    connect(picture, &PictureBox::Pressed, this, [this](BoxNumber box) { SaveAndTell(box); });
    boxes_[box] = picture;
  }
  combo_ = new AlbumCombo(this);
  combo_->setObjectName(QString::fromUtf8("组合框1"));
  combo_->setAccessibleName(QString::fromUtf8("相册"));
  combo_->setEditable(false);
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { PlaceTextControls(); });
  BuildButtons();

  label_ = new QLabel(QString::fromUtf8(kLabelText), this);
  label_->setObjectName(QString::fromUtf8("标签1"));
  labelRestore_ = new QTimer(this);
  labelRestore_->setSingleShot(true);
  connect(labelRestore_, &QTimer::timeout, this, [this] {
    label_->setText(QString::fromUtf8(kLabelText));
    label_->setToolTip(QString());
    PlaceTextControls();
  });

  status_ = new QLabel(this);
  status_->setObjectName(QString::fromUtf8("标签2"));
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  busy_ = new QProgressBar(this);
  busy_->setObjectName(QStringLiteral("busy"));
  busy_->setRange(0, 0);  // no figure: the style animates it
  busy_->setTextVisible(false);
  busy_->setAccessibleName(QString::fromUtf8("正在等待"));
  busy_->hide();
  busyDelay_ = new QTimer(this);
  busyDelay_->setSingleShot(true);
  busyDelay_->setInterval(kBusyDelayMilliseconds);
  connect(busyDelay_, &QTimer::timeout, busy_, &QWidget::show);
}

void GalleryWindow::BuildButtons() {
  previous_ = new QPushButton(QString::fromUtf8("上一页"), this);
  previous_->setObjectName(QString::fromUtf8("按钮1"));
  next_ = new QPushButton(QString::fromUtf8("下一页"), this);
  next_->setObjectName(QString::fromUtf8("按钮2"));
  // Left and Right step like the two buttons, while the button is enabled, at once (a button's
  // own shortcut would animate its press for a tenth of a second first). Being window
  // shortcuts, they leave the combo box the keys it uses (Up, Down, Page Up/Down, Home, End,
  // typing) and an open drop-down list all of its keys.
  for (const auto& [key, button] : {std::pair{Qt::Key_Left, previous_}, {Qt::Key_Right, next_}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, button, [button = button] {
      if (button->isEnabled()) button->click();
    });
  }
  // Ctrl+Q closes the window like the window manager's close button does.
  auto* quit = new QShortcut(QKeySequence::Quit, this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void GalleryWindow::Attach(AlbumCommands& commands, BackgroundWork& work) {
  commands_ = &commands;
  work_ = &work;
  connect(previous_, &QPushButton::clicked, this, [this] { commands_->PreviousAlbum(); });
  connect(next_, &QPushButton::clicked, this, [this] { commands_->NextAlbum(); });
  connect(combo_, &QComboBox::activated, this,
          [this](int index) { commands_->ChooseAlbum(index); });
  auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(reload, &QShortcut::activated, this, [this] { commands_->ReloadAlbum(); });
  // The closer look, an open menu or drop-down list take Esc before this shortcut sees it.
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stop, &QShortcut::activated, this, [this] {
    if (!StopAlbumSave()) commands_->StopWaiting();
  });
  auto* saveAlbum = new QShortcut(QKeySequence(kSaveAlbumKeys), this);
  connect(saveAlbum, &QShortcut::activated, this, &GalleryWindow::SaveWholeAlbum);
  StartAnimations();
}

void GalleryWindow::StartAnimations() {
  animationClock_ = new AnimationClock(this);
  RunClockWhileSeen(*this, *animationClock_);
  const AnimationContext context{
      animationClock_, &frameBudget_,
      [work = work_](std::function<void()> job, std::function<void()> then) {
        work->RunInBackground(std::move(job), std::move(then));
      }};
  for (PictureBox* box : boxes_) box->SetAnimation(context);
  look_->SetAnimation(context);
}

void GalleryWindow::Post(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// The bytes the box shows at the moment of the press are saved, whatever arrives meanwhile.
void GalleryWindow::SaveAndTell(BoxNumber box) {
  const std::shared_ptr<const HeldData> bytes = BoxWidget(box)->bytes();
  const BoxContent content = BoxWidget(box)->content();
  if (!bytes || bytes->empty()) {
    TellSaved(SaveOutcome{SaveOutcome::Kind::kNothingToSave, {}}, content, kToDesktop);
    return;
  }
  const int ahead = work_->SaveInBackground(
      bytes, [this, content](SaveOutcome outcome) { TellSaved(outcome, content, kToDesktop); });
  // A save that waits behind others (a slow or hung folder) says so at once.
  if (ahead > 0) {
    ShowLabelMessage(QString::fromUtf8("正在等待前面 %1 张图片存完…").arg(ahead), QString());
  }
}

// A saved picture's message links to its folder, and the picture's menu can open that folder
// from now on.
void GalleryWindow::TellSaved(const SaveOutcome& outcome, const BoxContent& content,
                              bool toDesktop) {
  // The path as the file system has it: a folder name need not be GBK, nor even UTF-8. Shown
  // as well as it can be; the folder is linked to by its bytes.
  const QString path = QFile::decodeName(QByteArray::fromStdString(outcome.path));
  QUrl folder;
  if (outcome.kind == SaveOutcome::Kind::kSaved) {
    folder = FolderUrl(FolderOf(outcome.path));
    MarkSaved(content, folder);
    // Remembered for later runs, on the saving lane after the save itself.
    if (savedPictures_ && content.bytes && !content.url.empty()) {
      work_->door().Save([saved = savedPictures_, url = content.url.str(), bytes = content.bytes,
                          path = outcome.path] {
        saved->Record(url, bytes->view(), path);
        bytes->Release();
      });
    }
  }
  ShowLabelMessage(SaveMessage(outcome, path, toDesktop), path, folder);
}

// The label's place shows the message for a few seconds, then the invitation again; the full
// path, when there is one, is in its tool tip. No dialog; the label only grows about its place
// when its text needs it. A message about a saved picture is a link that opens its folder; it
// stays while the pointer is over it. The label's accessible name is the message, so screen
// readers hear of it.
void GalleryWindow::ShowLabelMessage(const QString& message, const QString& detail,
                                     const QUrl& folder) {
  if (folder.isEmpty()) {
    label_->setText(message);
  } else {
    // The encoded URL is plain ASCII with nothing HTML would take for markup.
    label_->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QString::fromLatin1(folder.toEncoded()),
                 message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
  }
  label_->setToolTip(detail);
  PlaceTextControls();
  if (!labelHeld_) labelRestore_->start(kMessageMilliseconds);
  label_->setAccessibleName(message);
  QAccessibleEvent announce(label_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&announce);
}

// While the pointer is over the label its message stays; it goes a while after the pointer left.
bool GalleryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::Enter) {
    labelHeld_ = true;
    labelRestore_->stop();
  } else if (watched == label_ && event->type() == QEvent::Leave) {
    labelHeld_ = false;
    if (label_->text() != QString::fromUtf8(kLabelText)) labelRestore_->start(kMessageMilliseconds);
  }
  return QWidget::eventFilter(watched, event);
}

bool GalleryWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && commands_) commands_->WindowActivated();
  return QWidget::event(event);
}

void GalleryWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The close action ends the process without running destructors.
  dragFiles_.Remove();
  if (closeAction_) closeAction_();
}

void GalleryWindow::SetButtonDisabled(Button button, bool disabled) {
  (button == Button::kPrevious ? previous_ : next_)->setDisabled(disabled);
}

int GalleryWindow::GetCurrentItem() { return combo_->currentIndex(); }

void GalleryWindow::SetCurrentItem(int index) {
  combo_->setCurrentIndex(index < -1 ? -1 : std::min(index, combo_->count() - 1));
}

// Each item keeps its exact Text in its data: the shown UTF-16 text cannot hold bytes that are
// not GBK, and GetComboText must give back exactly what AddComboItem was given.
Text GalleryWindow::GetComboText() {
  const QByteArray bytes = combo_->currentData().toByteArray();
  return Text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void GalleryWindow::AddComboItem(const Text& text) {
  // QComboBox selects the first item added to an empty box; the selection must not change.
  const int before = combo_->currentIndex();
  combo_->addItem(FromGbk(text),
                  QByteArray(text.view().data(), static_cast<qsizetype>(text.size())));
  combo_->setCurrentIndex(before);
}

void GalleryWindow::SetPicture(int number, const BoxContent& content) {
  if (const std::optional<BoxNumber> box = BoxNumber::From(number)) {
    if (boxes_[*box]->SetContent(content, pixelRatio_)) LookUpSaved(*box);
  }
}

void GalleryWindow::MarkSaved(const BoxContent& content, const QUrl& folder) {
  if (!content.bytes) return;
  savedFolders_[content.url.str()] = {content.bytes, folder};
  for (PictureBox* box : boxes_) {
    if (!SavedFolder(box->content()).isEmpty()) box->SetSaved(true);
  }
}

// A picture saved in this run is marked at once; one saved in an earlier run when the record
// says so, and the file is still there. The answer counts only while the box shows the same
// bytes.
void GalleryWindow::LookUpSaved(BoxNumber box) {
  const BoxContent& content = boxes_[box]->content();
  if (content.state != BoxState::kPicture || !content.bytes) return;
  if (!SavedFolder(content).isEmpty()) {
    boxes_[box]->SetSaved(true);
    return;
  }
  if (!savedPictures_ || content.url.empty() || !work_) return;
  auto found = std::make_shared<std::optional<std::string>>();
  work_->RunInBackground(
      [saved = savedPictures_, url = content.url.str(), bytes = content.bytes, found] {
        *found = saved->Find(url, bytes->view());
        bytes->Release();
      },
      [this, box, bytes = content.bytes, found] {
        if (*found && boxes_[box]->content().bytes == bytes) {
          MarkSaved(boxes_[box]->content(), FolderUrl(FolderOf(**found)));
        }
      });
}

Bytes GalleryWindow::GetPicture(int number) {
  const std::optional<BoxNumber> box = BoxNumber::From(number);
  const std::shared_ptr<const HeldData> bytes = box ? boxes_[*box]->bytes() : nullptr;
  return bytes ? Bytes(bytes->view()) : Bytes();
}

// The title carries the status too: a task bar shows how far the album has loaded, and it names
// the album on screen ("个性头像浏览 - 相册 1001") once every picture is in. A title someone else
// gave the window (Qt's -qwindowtitle option) stays as it is.
void GalleryWindow::SetStatus(const Text& message) {
  engineStatus_ = FromGbk(message);
  ShowStatus();
}

// While an album is being saved, the status line tells how far that is; the album's own status
// comes back when it ends.
void GalleryWindow::ShowStatus() {
  const QString text = albumSaveLine_.isEmpty() ? engineStatus_ : albumSaveLine_;
  status_->setText(text);
  status_->setToolTip(text);
  PlaceTextControls();
  // Qt gives its option's title to the native window, not to this widget.
  if ((windowHandle() ? windowHandle()->title() : windowTitle()) != titleSet_) return;
  const QString caption = QString::fromUtf8(kCaption);
  titleSet_ = text.isEmpty() ? caption : caption + QString::fromUtf8(" - ") + text;
  setWindowTitle(titleSet_);
}

void GalleryWindow::SetWaiting(bool waiting) {
  if (!waiting) {
    busyDelay_->stop();
    busy_->hide();
  } else if (!busy_->isVisible() && !busyDelay_->isActive()) {
    busyDelay_->start();
  }
}

}  // namespace gallery
