#pragma once

// What Qt itself says and keeps: the words of its own dialogs and buttons (the file dialog, its
// overwrite question, a message box's buttons), from Debian's qt6-translations-l10n, and where
// its file dialog keeps the folder and view it was left at.

#include <QLocale>
#include <QTranslator>
#include <string>

namespace gallery {

// Installs Qt's translations for `locale` into the running application, which owns them; nullptr
// when Qt has none for that language (English needs none). Call after QApplication exists.
QTranslator* InstallQtTranslations(const QLocale& locale);

// The language of the window's words, which are Chinese whatever the locale.
[[nodiscard]] QLocale WindowLocale();

// Makes Qt keep its own state (the file dialog's last folder and view, "QtProject.conf") in
// `folder`, the program's state folder, instead of ~/.config. Call before any dialog is shown.
void KeepQtStateIn(const std::string& folder);

}  // namespace gallery
