#pragma once

// The words the program says before its window exists (help, refusals on stderr and in the
// refusal window) in the user's language: Chinese under a Chinese locale (zh_*), English, the
// words written in the code, otherwise. The catalog is Qt's (.ts files in translations/, built
// into the program), read through a QTranslator of its own, because Qt installs translators only
// once an application object exists and these words are needed before one can be made.
// The header holds no Qt, so that code without Qt can use it.

#include <string>
#include <string_view>

namespace gallery {

struct StartWords {
  // Chooses the catalog for `localeName` ("zh_CN.UTF-8", "C"; "" reads the environment as Qt
  // does: LC_ALL, LC_MESSAGES, LANG, LANGUAGE). Call once at start, before any thread reads the
  // words; a later call replaces the choice (tests).
  static void Choose(std::string_view localeName = "");
  // The translation of `english`, UTF-8; `english` itself when the catalog has none. Call it as
  // gallery::StartWords::Tr("…"), fully qualified and with the words written out, so that
  // lupdate (the update_translations target) finds them under one context.
  // Tr("unknown key") is "未知的键" under zh_CN.
  [[nodiscard]] static std::string Tr(const char* english);
  // The same with each "%1" of the translation replaced by `value`.
  // Tr("unknown key %1", "\"x\"") is "unknown key \"x\"".
  [[nodiscard]] static std::string Tr(const char* english, std::string_view value);
  // True when the chosen catalog is Chinese.
  [[nodiscard]] static bool Chinese();
};

}  // namespace gallery
