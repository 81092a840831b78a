#include "app/startup/refusal_window.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "app/startup/qt_language.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

// The first platform of a QT_QPA_PLATFORM list ("wayland;xcb"), without its options.
std::string_view FirstPlatform(std::string_view platform) {
  platform = platform.substr(0, platform.find(';'));
  return platform.substr(0, platform.find(':'));
}

[[noreturn]] void RunRefusalWindow(const std::string& line,
                                   const std::vector<std::string>& qtArguments) {
  std::vector<std::string> arguments{"gallery-browser"};
  arguments.insert(arguments.end(), qtArguments.begin(), qtArguments.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  // The refusal is on stderr already, as its one line; Qt's own warnings would add to it, and a
  // crash of Qt here leaves no core file beside the user's.
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDERR_FILENO);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  QApplication app(argc, argv.data());
  // Its button in the language of its words.
  if (StartWords::Chinese()) InstallQtTranslations(QLocale::system());
  MakeRefusalBox(line)->exec();
  // No exit handlers: they belong to the parent, which carries on.
  _exit(0);
}

}  // namespace

bool ShouldShowRefusalWindow(const RefusalWindowConditions& conditions) {
  const std::string_view platform = FirstPlatform(conditions.platform);
  return !conditions.stderrIsTerminal && !conditions.suppressed && conditions.displayAvailable &&
         platform != "offscreen" && platform != "minimal";
}

std::unique_ptr<QMessageBox> MakeRefusalBox(const std::string& line) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Critical,
      QString::fromStdString(gallery::StartWords::Tr("Gallery Browser cannot start")),
      QString::fromStdString(gallery::StartWords::Tr("gallery-browser cannot start:\n\n")) +
          QString::fromUtf8(line),
      QMessageBox::Close);
  box->setObjectName(QString::fromUtf8(kRefusalWindowName));
  // The line holds the user's own text: shown as it is, never read as markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

void ShowRefusalWindow(const std::string& line, const std::vector<std::string>& qtArguments) {
  std::fflush(nullptr);  // what is buffered is written once, not once more by the child
  const pid_t child = fork();
  if (child == 0) RunRefusalWindow(line, qtArguments);
  if (child < 0) return;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace gallery
