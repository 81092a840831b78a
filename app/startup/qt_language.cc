#include "app/startup/qt_language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace gallery {

QTranslator* InstallQtTranslations(const QLocale& locale) {
  // Owned by the application: the translator must live as long as anything may be translated.
  auto* translator = new QTranslator(QCoreApplication::instance());
  // "qt" is Qt's catalog of catalogs: qtbase and the modules' words together.
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

QLocale WindowLocale() { return QLocale(QLocale::Chinese, QLocale::China); }

void KeepQtStateIn(const std::string& folder) {
  // Qt's file dialog keeps its state with QSettings(UserScope, "QtProject"): in the user scope's
  // folder, as "QtProject.conf".
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QFile::decodeName(folder.c_str()));
}

}  // namespace gallery
