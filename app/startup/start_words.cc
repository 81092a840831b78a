#include "app/startup/start_words.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace gallery {
namespace {

// lupdate files the words under this context: every call is written gallery::StartWords::Tr,
// fully qualified, so that it names the same class wherever the call is.
constexpr char kContext[] = "gallery::StartWords";

QTranslator& Catalog() {
  static QTranslator catalog;
  return catalog;
}

bool& ChineseChosen() {
  static bool chinese = false;
  return chinese;
}

}  // namespace

void StartWords::Choose(std::string_view localeName) {
  const QLocale locale = localeName.empty()
                             ? QLocale::system()
                             : QLocale(QString::fromUtf8(localeName.data(), localeName.size()));
  // The catalogs are in the program's resources (":/translations/gallery-browser_zh.qm");
  // load() tries each of the locale's UI languages, so any zh_* finds the Chinese one.
  ChineseChosen() = Catalog().load(locale, QStringLiteral("gallery-browser"), QStringLiteral("_"),
                                   QStringLiteral(":/translations")) &&
                    locale.language() == QLocale::Chinese;
}

std::string StartWords::Tr(const char* english) {
  const QString translated = Catalog().translate(kContext, english);
  if (!translated.isEmpty()) return translated.toStdString();
  return english;
}

std::string StartWords::Tr(const char* english, std::string_view value) {
  // Replaced in bytes: a value (a path, say) need not be UTF-8, and must come out as it went in.
  std::string words = Tr(english);
  for (std::size_t at = words.find("%1"); at != std::string::npos;
       at = words.find("%1", at + value.size())) {
    words.replace(at, 2, value);
  }
  return words;
}

bool StartWords::Chinese() { return ChineseChosen(); }

}  // namespace gallery
