// Start-up choices besides the site: values quoted safely in refusals, the proxy and the album
// engine's settings, Qt's own options passed on to QApplication, and the window that shows a
// refusal to a user without a terminal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "app/startup/command_line.h"
#include "app/startup/message_quote.h"
#include "app/startup/qt_language.h"
#include "app/startup/refusal_window.h"
#include "app/startup/settings_choice.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

// Joins n copies of s; Repeat("页", 200) is 600 bytes but 200 characters, which tells a byte cap
// apart from a character cap.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MessageQuoteTest, ValuesAreEscapedAndCut) {
  const std::string a200(200, 'a');
  struct Case {
    const char* name;
    std::string value;
    // In "escape at the limit", 198 letters plus the four characters of \x1b would make 202, past
    // 200, so the escape is dropped and the marker reports the 199 input bytes.
    std::string quoted;
  } cases[] = {
      {"empty", "", "\"\""},
      {"plain", "http://g.example", "\"http://g.example\""},
      {"line ends and tab", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
      {"escape sequence", "\x1b[2J\x1b]0;title\x07", "\"\\x1b[2J\\x1b]0;title\\x07\""},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "\"a\\x00b\\x7f\""},
      // C1 controls (CSI here) act on some terminals when written as UTF-8 too.
      {"C1 control",
       "\xc2\x9b"
       "31m",
       "\"\\u009b31m\""},
      {"bidirectional override", "abc\u202edcba", "\"abc\\u202edcba\""},
      {"not UTF-8", "\xff\xfe", "\"\\xff\\xfe\""},
      {"overlong form", "\xc0\xaf", "\"\\xc0\\xaf\""},
      {"cut sequence", "\xe4\xb8", "\"\\xe4\\xb8\""},
      {"Chinese kept", "下一页", "\"下一页\""},
      {"backslash and quote", "a\\\"b", "\"a\\\\\\\"b\""},
      {"exactly the limit", a200, "\"" + a200 + "\""},
      {"one over", a200 + "b", "\"" + a200 + "\"… (201 bytes)"},
      // An escape is never split: it goes whole or not at all.
      {"escape at the limit", std::string(198, 'a') + "\x1b",
       "\"" + std::string(198, 'a') + "\"… (199 bytes)"},
      {"characters, not bytes", Repeat("页", 200), "\"" + Repeat("页", 200) + "\""},
  };
  for (const Case& c : cases) {
    // All rows fail on the same line, so the trace names the row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuoteForMessage(c.value), c.quoted);
  }
}

TEST(MessageQuoteTest, HugeValuesStaySmall) {
  // 100u << 20 is 104857600 bytes; the output stays at 200 characters however large the value, and
  // the marker reports the full count.
  const std::string huge(100u << 20, 'x');
  EXPECT_EQ(QuoteForMessage(huge), "\"" + std::string(200, 'x') + "\"… (104857600 bytes)");
  const std::string escapes(100u << 20, '\x1b');
  // Each ESC becomes the four characters \x1b, so exactly 50 of them fill the 200-character cap.
  const std::string fifty = Repeat("\\x1b", 50);
  EXPECT_EQ(QuoteForMessage(escapes), "\"" + fifty + "\"… (104857600 bytes)");
  // EscapeForMessage gives the same cut text without the quotes or byte count, marking the cut
  // with the ellipsis alone.
  EXPECT_EQ(EscapeForMessage(escapes), fifty + "…");
}

TEST(MessageQuoteTest, WholeLinesKeepTheirQuotes) {
  // SafeMessageLine escapes a whole line's controls but leaves its quotes and backslashes as they
  // are: the first line is already escaped and comes back unchanged, while the second holds a real
  // newline and ESC.
  EXPECT_EQ(SafeMessageLine("--site-root \"a\\nb\" is wrong"), "--site-root \"a\\nb\" is wrong");
  EXPECT_EQ(SafeMessageLine("cannot read /tmp/a\nb\x1b: x"), "cannot read /tmp/a\\nb\\x1b: x");
  // A long line is cut to kMaxMessageChars with a bare ellipsis and no byte count.
  EXPECT_EQ(SafeMessageLine(std::string(5000, 'p')), std::string(kMaxMessageChars, 'p') + "…");
}

// Builds a config file at /c/g.conf with each given setting on its own line, 3 to 6, so the
// expected errors show which setting was read; an absent argument leaves that setting out.
ConfigFile FileWith(std::optional<std::string> proxy, std::optional<std::string> prefetch = {},
                    std::optional<std::string> connections = {},
                    std::optional<std::string> rate = {}) {
  ConfigFile file;
  file.path = "/c/g.conf";
  if (proxy) file.proxy = ConfigValue{*proxy, 3};
  if (prefetch) file.prefetch = ConfigValue{*prefetch, 4};
  if (connections) file.connectionsPerHost = ConfigValue{*connections, 5};
  if (rate) file.requestsPerSecond = ConfigValue{*rate, 6};
  return file;
}

// The flag beats the file and the file beats the environment; "none" from either source means a
// direct connection, and with neither set the proxy comes from the environment with no address.
TEST(SettingsChoiceTest, ProxyFromFlagOverFileOverEnvironment) {
  using Mode = ProcessProxy::Mode;
  const std::string p = "http://127.0.0.1:3128";
  struct Case {
    const char* name;
    std::optional<std::string> flag, file;
    ProcessProxy want;
  } cases[] = {
      {"neither", {}, {}, {Mode::kEnvironment, ""}},
      {"file", {}, p, {Mode::kAddress, p}},
      {"file none", {}, "none", {Mode::kDirect, ""}},
      {"flag over file", "none", p, {Mode::kDirect, ""}},
      {"flag", "socks5h://127.0.0.1:1080", {}, {Mode::kAddress, "socks5h://127.0.0.1:1080"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProxyChoice choice = ChooseProxy(c.flag, FileWith(c.file));
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.proxy, c.want);
  }
}

// Errors quote the value as QuoteForMessage does and name where it came from: --proxy for the
// flag, path:line and key for the file.
TEST(SettingsChoiceTest, BadValuesNameTheirSource) {
  const std::string notProxy =
      "is not a proxy address (http://, https://, socks4://, socks4a://, socks5:// or socks5h:// "
      "with a host and an optional port) nor none";
  EXPECT_EQ(ChooseProxy("proxy:3128", FileWith({})).error, "--proxy \"proxy:3128\" " + notProxy);
  // Checked even though the flag would win.
  EXPECT_EQ(ChooseProxy("none", FileWith("\x1b[1m")).error,
            "/c/g.conf:3: proxy \"\\x1b[1m\" " + notProxy);
  // Prefetch takes only lowercase yes or no, and connections-per-host a whole number from 1 to 8;
  // a 20-digit value gets the same refusal rather than wrapping.
  struct Case {
    std::optional<std::string> prefetch, connections;
    const char* error;
  } cases[] = {
      {"maybe", {}, "/c/g.conf:4: prefetch \"maybe\" must be yes or no"},
      {"Yes", {}, "/c/g.conf:4: prefetch \"Yes\" must be yes or no"},
      {"", {}, "/c/g.conf:4: prefetch \"\" must be yes or no"},
      {{}, "0", "/c/g.conf:5: connections-per-host \"0\" must be a whole number from 1 to 8"},
      {{}, "9", "/c/g.conf:5: connections-per-host \"9\" must be a whole number from 1 to 8"},
      {{}, "-1", "/c/g.conf:5: connections-per-host \"-1\" must be a whole number from 1 to 8"},
      {{}, "six", "/c/g.conf:5: connections-per-host \"six\" must be a whole number from 1 to 8"},
      {{},
       "99999999999999999999",
       "/c/g.conf:5: connections-per-host \"99999999999999999999\" must be a whole number from 1 "
       "to 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ChooseAlbumFetch(FileWith({}, c.prefetch, c.connections)).error, c.error);
  }
  for (const char* rate :
       {"0", "0.0", "0.009", "0.0000000001", "-1", "1001", "1e3", "2/s", "1.2.3", ".", "", "nan"}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(ChooseAlbumFetch(FileWith({}, {}, {}, rate)).error,
              std::string("/c/g.conf:6: requests-per-second \"") + rate +
                  "\" must be a number from 0.01 to 1000");
  }
}

// A missing rate gives 0; ".25" is read though "." alone is refused, "007" is seven, and both
// bounds, 0.01 and 1000, are accepted.
TEST(SettingsChoiceTest, RequestsPerSecond) {
  const struct {
    std::optional<std::string> rate;
    double want;
  } cases[] = {{{}, 0},        {"2", 2},   {"0.5", 0.5},  {".25", 0.25},
               {"1000", 1000}, {"007", 7}, {"0.01", 0.01}};
  for (const auto& c : cases) {
    const AlbumFetchChoice choice = ChooseAlbumFetch(FileWith({}, {}, {}, c.rate));
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.requestsPerSecond, c.want);
  }
}

TEST(SettingsChoiceTest, CacheSizeAndStart) {
  const struct {
    std::optional<std::string> size, start;
    int wantMegabytes;
    bool wantLast;
    const char* error;
  } cases[] = {
      {{}, {}, 512, false, ""},
      {"0", "first", 0, false, ""},
      {"2048", "last", 2048, true, ""},
      {"1048577",
       {},
       512,
       false,
       "/c/g.conf:7: cache-size \"1048577\" must be a whole number of megabytes from 0 to 1048576"},
      {"-1",
       {},
       512,
       false,
       "/c/g.conf:7: cache-size \"-1\" must be a whole number of megabytes from 0 to 1048576"},
      {"512MB",
       {},
       512,
       false,
       "/c/g.conf:7: cache-size \"512MB\" must be a whole number of megabytes from 0 to 1048576"},
      {{}, "Last", 512, false, "/c/g.conf:8: start \"Last\" must be first or last"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ConfigFile file = FileWith({});
    if (c.size) file.cacheSize = ConfigValue{*c.size, 7};
    if (c.start) file.start = ConfigValue{*c.start, 8};
    const AlbumFetchChoice choice = ChooseAlbumFetch(file);
    EXPECT_EQ(choice.error, c.error);
    // On a refusal only the message is checked, so the values a refused choice carries are left
    // unpinned.
    if (*c.error != '\0') continue;
    EXPECT_EQ(choice.cacheMegabytes, c.wantMegabytes);
    EXPECT_EQ(choice.startLast, c.wantLast);
  }
}

// With nothing set, prefetch is on with 6 connections per host.
TEST(SettingsChoiceTest, AlbumFetchSettings) {
  struct Case {
    std::optional<std::string> prefetch, connections;
    bool wantPrefetch;
    int wantConnections;
  } cases[] = {
      {{}, {}, true, 6},  {"no", {}, false, 6}, {"yes", "1", true, 1},
      {{}, "8", true, 8}, {{}, "08", true, 8},  // a leading zero is still the number eight
  };
  for (const Case& c : cases) {
    const AlbumFetchChoice choice = ChooseAlbumFetch(FileWith({}, c.prefetch, c.connections));
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.prefetch, c.wantPrefetch);
    EXPECT_EQ(choice.connectionsPerHost, c.wantConnections);
  }
}

// ParseCommandLine sets Qt's options apart in their given order, with one or two dashes, while
// still reading the program's own options between them.
TEST(CommandLineTest, QtOptionsAreSetApart) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> qt;
    const char* siteRoot;
  } cases[] = {
      {{"g", "-style", "fusion"}, {"-style", "fusion"}, nullptr},
      {{"g", "--style=fusion", "--site-root", "http://a"}, {"--style=fusion"}, "http://a"},
      {{"g", "-reverse", "--site-root=http://a", "-stylesheet", "/s.qss"},
       {"-reverse", "-stylesheet", "/s.qss"},
       "http://a"},
      {{"g", "-platform", "xcb", "-display", ":3", "-geometry", "+1+2", "-qwindowtitle", "t"},
       {"-platform", "xcb", "-display", ":3", "-geometry", "+1+2", "-qwindowtitle", "t"},
       nullptr},
      {{"g", "-session", "s1", "-platformtheme", "gtk3", "-widgetcount"},
       {"-session", "s1", "-platformtheme", "gtk3", "-widgetcount"},
       nullptr},
      // A value is the next argument, whatever it looks like, as Qt reads it.
      {{"g", "-qwindowtitle", "--site-root", "--site-root", "http://b"},
       {"-qwindowtitle", "--site-root"},
       "http://b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::kRun) << line.text;
    EXPECT_EQ(line.qt.arguments, c.qt);
    EXPECT_EQ(line.flags.siteRoot.has_value(), c.siteRoot != nullptr);
    if (c.siteRoot) {
      EXPECT_EQ(*line.flags.siteRoot, c.siteRoot);
    }
  }
  // The platform and display values are also kept as fields of their own, whichever dash form gave
  // them.
  const CommandLine where = ParseCommandLine({"g", "-platform", "offscreen", "--display", ":7"});
  EXPECT_EQ(where.qt.platform, "offscreen");
  EXPECT_EQ(where.qt.display, ":7");
  // The proxy flag's text is kept as typed, the form ChooseProxy takes as its flag.
  EXPECT_EQ(ParseCommandLine({"g", "--proxy", "none"}).proxy, "none");
}

// Qt options that take a value need it as the next argument, ones that take none refuse =value,
// unknown names are quoted with escapes, and after -- every argument is positional, so a Qt option
// there is an unexpected argument.
TEST(CommandLineTest, BadQtOptionsAreRefusedByName) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"g", "-style"}, "Missing value after '-style' (see --help)"},
      {{"g", "--platform"}, "Missing value after '--platform' (see --help)"},
      {{"g", "-reverse=yes"}, "Unexpected value after '-reverse' (see --help)"},
      {{"g", "-platform=xcb"},
       "'-platform' takes its value as the next argument: -platform VALUE (see --help)"},
      // Qt options this program does not pass on (no QML, X11 debugging) are named as unknown.
      {{"g", "-qmljsdebugger=port:1234"}, "Unknown option 'qmljsdebugger' (see --help)"},
      {{"g", "-nograb"}, "Unknown option 'nograb' (see --help)"},
      {{"g", "-sty"}, "Unknown option 'sty' (see --help)"},
      {{"g", "--\x1b[2J"}, "Unknown option '\\x1b[2J' (see --help)"},
      {{"g", "--", "-style", "fusion"}, "unexpected argument \"-style\" (see --help)"},
      {{"g", "a\nb"}, "unexpected argument \"a\\nb\" (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLine::Action::kRefuse);
    EXPECT_EQ(line.text, c.error);
  }
}

// The program's arguments, for a QApplication made once for this test binary: Qt's options are
// left in them for Qt to take, as main leaves them.
struct TestApp {
  // args owns the strings argv points into and is declared first, so it is destroyed last; app is
  // destroyed first, while the argc and argv that QApplication keeps are still alive.
  std::vector<std::string> args{"gallery-browser", "-platform", "offscreen", "--site-root",
                                "http://a",        "-style",    "windows",   "--reverse",
                                "-qwindowtitle",   "From Qt"};
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<QApplication> app;

  TestApp() {
    for (std::string& a : args) argv.push_back(a.data());
    // argv ends with a null pointer after its argc real entries, as a main's argv does.
    argv.push_back(nullptr);
    argc = static_cast<int>(args.size());
    // QApplication takes argc by reference and removes the options it consumes from argv, which
    // the Qt options test reads back.
    app = std::make_unique<QApplication>(argc, argv.data());
  }
};

// A function-local static, so the one QApplication a process may have is made on first use and
// shared by every test that needs widgets.
TestApp& App() {
  static TestApp app;
  return app;
}

// Parsing the same args shows the program reads its own options with Qt's among them; the checks
// after it show that Qt applied -platform, -style, --reverse and -qwindowtitle.
TEST(QtOptionsTest, QApplicationTakesThemAndTheProgramTheRest) {
  const CommandLine line = ParseCommandLine(App().args);
  ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.text;
  EXPECT_EQ(line.flags.siteRoot, "http://a");
  EXPECT_EQ(line.qt.platform, "offscreen");

  const TestApp& t = App();
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_EQ(QApplication::style()->name(), "windows");
  EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
  QWidget first;
  // The window must be shown before it has a native handle, and the handle is asserted before its
  // title is read.
  first.show();
  ASSERT_NE(first.windowHandle(), nullptr);
  EXPECT_EQ(first.windowHandle()->title(), "From Qt");
  // Qt took exactly its own options and left the program's.
  EXPECT_EQ(std::vector<std::string>(t.argv.begin(), t.argv.begin() + t.argc),
            (std::vector<std::string>{"gallery-browser", "--site-root", "http://a"}));
}

// In these cases the window shows only with no terminal, no suppression and a display, on a
// platform other than offscreen or minimal; a platform's options after a colon do not change that,
// and a list starting with wayland still counts.
TEST(RefusalWindowTest, ShownOnlyWhereSomeoneLooks) {
  struct Case {
    const char* name;
    RefusalWindowConditions conditions;
    bool want;
  } cases[] = {
      {"menu start on X11", {false, false, true, ""}, true},
      {"menu start, Wayland first", {false, false, true, "wayland;xcb"}, true},
      {"terminal", {true, false, true, ""}, false},
      {"suppressed", {false, true, true, ""}, false},
      {"no display", {false, false, false, ""}, false},
      {"offscreen", {false, false, true, "offscreen"}, false},
      {"minimal with options", {false, false, true, "minimal:enable_fonts"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShouldShowRefusalWindow(c.conditions), c.want);
  }
}

TEST(RefusalWindowTest, TheWindowShowsTheLineAsPlainText) {
  App();
  // The line holds HTML tags; plain-text format shows them as typed instead of bold, and the text
  // ends with the line, after whatever the box puts before it.
  const std::string line = "--site-root \"<b>ftp://a</b>\" is not an http or https address";
  const std::unique_ptr<QMessageBox> box = MakeRefusalBox(line);
  box->show();
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The box is looked up among visible top-level widgets by its object name, so the check covers
    // how the window can be found, not only the pointer.
    if (w->objectName() == kRefusalWindowName && w->isVisible()) found = w;
  }
  ASSERT_EQ(found, box.get());
  EXPECT_EQ(box->windowTitle(), kRefusalWindowTitle);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_TRUE(box->text().endsWith(QString::fromUtf8(line))) << box->text().toStdString();
}

TEST(RefusalWindowTest, SpeaksChineseUnderAChineseLocale) {
  App();
  // The language is put back to C right after the box is made, so later tests get the default
  // words; the checks that follow show the box keeps the words it was made with.
  StartWords::Choose("zh_CN");
  const std::unique_ptr<QMessageBox> box = MakeRefusalBox("--proxy \"x\" 不是代理地址");
  StartWords::Choose("C");
  EXPECT_EQ(box->windowTitle(), QStringLiteral("相册浏览器无法启动"));
  EXPECT_TRUE(box->text().startsWith(QStringLiteral("gallery-browser 无法启动：")))
      << box->text().toStdString();
}

// Qt's own dialogs (the file dialog, its overwrite question, the buttons of a message box) speak
// the window's language, from Debian's translations of Qt.
TEST(QtLanguageTest, QtsOwnWordsAreChinese) {
  App();
  // InstallQtTranslations installs a translator for the locale and returns it, or null when there
  // is none; the checks expect WindowLocale() to be Chinese where this test runs.
  QTranslator* translator = InstallQtTranslations(WindowLocale());
  ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
  const QString save = QCoreApplication::translate("QFileDialog", "&Save");
  const QString overwrite =
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
  // The translator is removed before it is deleted, and both happen before the checks, so a
  // failure cannot leave Chinese words for later tests.
  QCoreApplication::removeTranslator(translator);
  delete translator;
  EXPECT_EQ(save, QStringLiteral("保存(&S)"));
  EXPECT_TRUE(overwrite.contains(QStringLiteral("已存在"))) << overwrite.toStdString();
  // For English no translator is installed and null is returned.
  EXPECT_EQ(InstallQtTranslations(QLocale(QLocale::English)), nullptr);
}

}  // namespace
}  // namespace gallery
