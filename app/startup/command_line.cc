/*
 * Reads the command line in two passes. TakeQtOptions first moves Qt's standard options and their
 * values into CommandLine::qt, leaving them for QApplication. The remaining arguments go to a
 * QCommandLineParser that reads -word as a long option and holds ProgramOptions. The action is
 * decided in a fixed order: a parse failure, then --help, then --version, then stray positional
 * arguments. Site roots and the proxy are copied whatever the action, and only a plain run goes on
 * to TakeSaveOptions, which may turn it into kSave or a refusal. Messages come from
 * StartWords::Tr, since no application object, and so no Qt translator, exists here.
 */
#include "app/startup/command_line.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <string_view>

#include "app/startup/album_list.h"
#include "app/startup/message_quote.h"
#include "app/startup/start_words.h"

namespace gallery {
namespace {

// Qt strings are converted to and from UTF-8 std::string.
std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

// How a Qt option takes its value: none, the next argument, or also "-style=fusion".
enum class QtValue { kNone, kNext, kNextOrEquals };

struct QtOption {
  std::string_view name;
  QtValue value;
};

// The standard options QApplication reads on Linux, with one dash or two, as Qt does (-display
// and -geometry only on X11; elsewhere Qt leaves them unread).
constexpr QtOption kQtOptions[] = {
    {"style", QtValue::kNextOrEquals},   {"stylesheet", QtValue::kNextOrEquals},
    {"platform", QtValue::kNext},        {"platformpluginpath", QtValue::kNext},
    {"platformtheme", QtValue::kNext},   {"plugin", QtValue::kNext},
    {"qwindowgeometry", QtValue::kNext}, {"qwindowicon", QtValue::kNext},
    {"qwindowtitle", QtValue::kNext},    {"session", QtValue::kNext},
    {"display", QtValue::kNext},         {"geometry", QtValue::kNext},
    {"reverse", QtValue::kNone},         {"widgetcount", QtValue::kNone},
};

// A linear search over the short table. Names compare exactly, so "-Style" is not taken as Qt's.
const QtOption* FindQtOption(std::string_view name) {
  for (const QtOption& option : kQtOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Only platform and display are remembered, for the display check; every other value is just
// passed on in qt.arguments.
void NoteValue(std::string_view name, const std::string& value, QtOptions& qt) {
  if (name == "platform") qt.platform = value;
  if (name == "display") qt.display = value;
}

// Moves Qt's options (and their values) from `arguments` to `qt`; "" or why they are refused.
// Only option names of the table above are ever quoted, so nothing typed reaches the message.
std::string TakeQtOptions(std::vector<std::string>& arguments, QtOptions& qt) {
  // The result starts with argument 0, the program's name, which is never examined as an option;
  // an empty vector gives an empty result.
  std::vector<std::string> rest(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // "--" and everything after it stay for the program's parser, which also treats "--" as the
    // end of options.
    if (arg == "--") {  // nothing after it is an option
      rest.insert(rest.end(), arguments.begin() + i, arguments.end());
      break;
    }
    // Counts leading dashes: "--style" gives 2, "-style" gives 1, and "style" gives 0. "---style"
    // gives 2 with body "-style", which matches no name.
    const std::size_t dashes = arg.rfind("--", 0) == 0 ? 2 : arg.rfind('-', 0) == 0 ? 1 : 0;
    const std::string_view body = std::string_view(arg).substr(dashes);
    const std::size_t equals = body.find('=');
    // The name is the body up to any '=', so "-style=fusion" looks up "style". An argument without
    // a dash is never a Qt option.
    const QtOption* option = dashes > 0 ? FindQtOption(body.substr(0, equals)) : nullptr;
    if (option == nullptr) {
      rest.push_back(arg);
      continue;
    }
    // Quotes only the dashes and the table's name, so "-style=fusion" is shown as "-style".
    const std::string shown = arg.substr(0, dashes + option->name.size());
    if (equals != std::string_view::npos) {
      if (option->value == QtValue::kNone)
        return gallery::StartWords::Tr("Unexpected value after '%1'", shown);
      if (option->value == QtValue::kNext)
        return gallery::StartWords::Tr("'%1' takes its value as the next argument: %1 VALUE",
                                       shown);
      // Only style and stylesheet reach this branch; the argument is kept whole, because Qt reads
      // the "=" form itself.
      NoteValue(option->name, std::string(body.substr(equals + 1)), qt);
      qt.arguments.push_back(arg);
    } else if (option->value == QtValue::kNone) {
      qt.arguments.push_back(arg);
    } else if (i + 1 == arguments.size()) {
      return gallery::StartWords::Tr("Missing value after '%1'", shown);
    } else {
      // The next argument is taken as the value even when it starts with '-': "-platform -reverse"
      // makes "-reverse" the platform name.
      NoteValue(option->name, arguments[i + 1], qt);
      qt.arguments.push_back(arg);
      qt.arguments.push_back(arguments[++i]);
    }
  }
  // The arguments are replaced only on success; after a refusal, the caller's vector is unchanged.
  arguments = std::move(rest);
  return "";
}

QString HelpText(const QCommandLineParser& parser) {
  // Without an application object the parser knows neither the program's name for its usage line
  // nor a translator for its own words.
  QString text = parser.helpText();
  // The parser's usage line holds this placeholder because no application name is known yet.
  text.replace(QStringLiteral("<executable_name>"), QStringLiteral("gallery-browser"));
  text.replace(QStringLiteral("Usage: "), FromUtf8(gallery::StartWords::Tr("Usage: ")));
  text.replace(QStringLiteral(" [options]\n"), FromUtf8(gallery::StartWords::Tr(" [options]\n")));
  text.replace(QStringLiteral("\nOptions:\n"), FromUtf8(gallery::StartWords::Tr("\nOptions:\n")));
  // The parser knows neither the Qt options passed on nor the configuration file, so they are
  // appended here.
  return text + FromUtf8(gallery::StartWords::Tr(
                    "\nQt's standard options are passed on to Qt: -style NAME, -stylesheet FILE,\n"
                    "-platform NAME, -platformtheme NAME, -platformpluginpath PATH, -plugin NAME,\n"
                    "-reverse, -display DISPLAY, -geometry GEOMETRY, -qwindowgeometry GEOMETRY,\n"
                    "-qwindowtitle TITLE, -qwindowicon FILE, -session ID, -widgetcount.\n"
                    "\nThe configuration file is "
                    "$XDG_CONFIG_HOME/gallery-browser/gallery-browser.conf\n"
                    "(~/.config/gallery-browser/gallery-browser.conf when XDG_CONFIG_HOME is "
                    "unset),\n"
                    "one \"key = value\" a line, \"#\" starting a comment line:\n"
                    "  site-root = https://gallery.example\n"
                    "  picture-root = https://pics.gallery.example/\n"
                    "  picture-root = https://cdn.gallery.example/   (a line for each picture "
                    "server)\n"
                    "  proxy = http://proxy.example:3128   (or none; without it, the variables\n"
                    "                                       http_proxy, https_proxy, no_proxy)\n"
                    "  prefetch = yes                      (or no; yes fetches the next album "
                    "ahead)\n"
                    "  connections-per-host = 6            (1 to 8 connections to one server)\n"
                    "  requests-per-second = 2             (without it, no limit; a 429 or 503\n"
                    "                                       with Retry-After pauses its server)\n"
                    "  cache-size = 512                    (megabytes kept on disk; 0 keeps none)\n"
                    "  start = last                        (or first; last reopens the album\n"
                    "                                       shown when the window closed)\n"
                    "The command line wins over the file, the file over the built-in roots.\n"
                    "\nStarted without a terminal (from a menu), a refusal is also shown in a "
                    "window;\n"
                    "GALLERY_BROWSER_NO_DIALOG=1 in the environment keeps it on stderr only.\n"));
}

// The program's own options, defined once for parsing and for the help text.
struct ProgramOptions {
  // The built-in roots shown come from the GALLERY_SITE_ROOT and GALLERY_PICTURE_ROOT macros,
  // which the build defines.
  QCommandLineOption siteRoot{
      QStringLiteral("site-root"),
      FromUtf8(gallery::StartWords::Tr("Scheme and host of the gallery site (built-in: %1)."))
          .arg(QStringLiteral(GALLERY_SITE_ROOT)),
      QStringLiteral("URL")};
  QCommandLineOption pictureRoot{
      QStringLiteral("picture-root"),
      FromUtf8(gallery::StartWords::Tr(
                   "Scheme and host of its picture server (built-in: %1): pictures are fetched "
                   "only from addresses that begin with it, and followed only there when "
                   "redirected. Give it again for each further picture server."))
          .arg(QStringLiteral(GALLERY_PICTURE_ROOT)),
      QStringLiteral("URL")};
  QCommandLineOption proxy{
      QStringLiteral("proxy"),
      FromUtf8(gallery::StartWords::Tr(
          "The proxy for every request (http://, https://, socks5:// …), or none for none; "
          "without it, the http_proxy, https_proxy and no_proxy variables.")),
      QStringLiteral("URL|none")};
  // A value name makes an option take a value; Refusal tells value options apart by a non-empty
  // valueName.
  QCommandLineOption save{
      QStringLiteral("save"),
      FromUtf8(gallery::StartWords::Tr(
          "Saves albums without a window and exits: IDS is a list of album ids and ranges, "
          "such as 1001-1005,1010; give it again for more. Album 1004 goes to DIR/1004/, its "
          "pictures named 1004-02.jpg … 1004-18.jpg; pictures saved whole before are not "
          "fetched again. Exit status 0 when every picture was saved, 1 when any failed, 2 for "
          "a bad list.")),
      QStringLiteral("IDS")};
  QCommandLineOption to{
      QStringLiteral("to"),
      FromUtf8(gallery::StartWords::Tr("The folder --save saves into (default: the desktop "
                                       "folder).")),
      QStringLiteral("DIR")};
  // Not addHelpOption(): it also offers --help-all, whose list of Qt's options is Qt's own; the
  // ones this program passes on are listed in the help text instead.
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          FromUtf8(gallery::StartWords::Tr("Shows this help."))};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             FromUtf8(gallery::StartWords::Tr("Shows the version."))};

  void AddTo(QCommandLineParser& parser) const {
    // The help text lists the options in this order.
    parser.addOptions({siteRoot, pictureRoot, proxy, save, to, help, version});
  }
  // The option `argument` names ("--proxy", "-proxy=x", "-h"), or nullptr.
  const QCommandLineOption* Named(const QString& argument) const {
    // Strips any number of dashes and everything from the first '=': "-proxy=x" gives "proxy", and
    // "-h" matches help by its short name.
    QString name = argument;
    while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
    name = name.section(QLatin1Char('='), 0, 0);
    for (const QCommandLineOption* option :
         {&siteRoot, &pictureRoot, &proxy, &save, &to, &help, &version}) {
      if (option->names().contains(name)) return option;
    }
    return nullptr;
  }
};

// Why the parser refused `arguments`, in the user's language: the parser's own words are English
// only before an application object exists. Unknown option names are the user's text, escaped;
// the other refusals quote only the options defined above.
std::string Refusal(const QCommandLineParser& parser, const QStringList& arguments,
                    const ProgramOptions& options) {
  const QStringList unknown = parser.unknownOptionNames();
  // Only the first unknown option is reported.
  if (!unknown.isEmpty())
    return gallery::StartWords::Tr("Unknown option '%1'",
                                   EscapeForMessage(ToUtf8(unknown.first())));
  // The parser stops at the first option it cannot take: one that wants a value and has none, or
  // one that takes none and was given one.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QStringLiteral("--")) break;
    const QCommandLineOption* option = options.Named(argument);
    // Skips positional arguments and names that are not this program's options. Values of earlier
    // options were already skipped by the increment below.
    if (option == nullptr || !argument.startsWith(QLatin1Char('-'))) continue;
    const std::string shown = ToUtf8(argument.section(QLatin1Char('='), 0, 0));
    const bool wantsValue = !option->valueName().isEmpty();
    const bool hasEquals = argument.contains(QLatin1Char('='));
    // A value option with no "=" that is the last argument has nothing left to take.
    if (wantsValue && !hasEquals && i + 1 == arguments.size())
      return gallery::StartWords::Tr("Missing value after '%1'", shown);
    if (!wantsValue && hasEquals)
      return gallery::StartWords::Tr("Unexpected value after '%1'", shown);
    // Steps over the value, so a value such as "-h" is not examined as an option.
    if (wantsValue && !hasEquals) ++i;
  }
  // Otherwise the parser's own English text is used, without its final period, because " (see
  // --help)" is appended after it.
  QString why = parser.errorText();
  if (why.endsWith(QLatin1Char('.'))) why.chop(1);
  return ToUtf8(why);
}

// --save and --to: the albums to save, or why they are refused.
void TakeSaveOptions(const QCommandLineParser& parser, const ProgramOptions& options,
                     CommandLine& line) {
  // Set before any refusal below, so a refused --save still opens no window.
  line.windowless = parser.isSet(options.save);
  if (parser.isSet(options.to)) {
    // The folder's bytes as the command line had them.
    line.saveTo = QFile::encodeName(parser.value(options.to)).toStdString();
    if (line.saveTo->empty()) {
      line.action = CommandLine::Action::kRefuse;
      line.text =
          gallery::StartWords::Tr("--to needs a folder") + gallery::StartWords::Tr(" (see --help)");
      return;
    }
  }
  // Without --save, --to is refused; otherwise the run action stays as it is.
  if (!parser.isSet(options.save)) {
    if (line.saveTo) {
      line.action = CommandLine::Action::kRefuse;
      line.text = gallery::StartWords::Tr("--to goes with --save") +
                  gallery::StartWords::Tr(" (see --help)");
    }
    return;
  }
  std::vector<std::string> lists;
  // Every --save value is passed at once, so ReadAlbumLists can apply kMostListedAlbums across all
  // lists together.
  for (const QString& value : parser.values(options.save)) lists.push_back(ToUtf8(value));
  AlbumList albums = ReadAlbumLists(lists);
  if (!albums.error.empty()) {
    line.action = CommandLine::Action::kRefuse;
    // The error is already in the user's language and escaped by ReadAlbumLists.
    line.text = gallery::StartWords::Tr("--save: %1", albums.error);
    return;
  }
  line.action = CommandLine::Action::kSave;
  line.saveIds = std::move(albums.ids);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> rest = arguments;
  // Qt options are checked before the program's parser sees anything, so their refusal wins over
  // any other.
  if (std::string why = TakeQtOptions(rest, line.qt); !why.empty()) {
    line.action = CommandLine::Action::kRefuse;
    line.text = why + gallery::StartWords::Tr(" (see --help)");
    return line;
  }
  QCommandLineParser parser;
  // "-style" is one option named "style", not five one-letter ones.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(FromUtf8(gallery::StartWords::Tr(
      "Browses the albums of a picture-gallery site; a click on a picture saves it to the "
      "desktop folder.")));
  const ProgramOptions options;
  options.AddTo(parser);
  QStringList list;
  // Arguments are decoded from the local 8-bit encoding.
  for (const std::string& a : rest) list << QString::fromLocal8Bit(a.c_str());
  // The order sets precedence: a parse refusal over help, help over version, and version over
  // stray positional arguments.
  if (!parser.parse(list)) {
    line.action = CommandLine::Action::kRefuse;
    line.text = Refusal(parser, list, options) + gallery::StartWords::Tr(" (see --help)");
  } else if (parser.isSet(options.help)) {
    line.action = CommandLine::Action::kHelp;
    line.text = ToUtf8(HelpText(parser));
  } else if (parser.isSet(options.version)) {
    line.action = CommandLine::Action::kVersion;
    // The version is compiled in through the GALLERY_VERSION macro.
    line.text = "gallery-browser " GALLERY_VERSION "\n";
  } else if (!parser.positionalArguments().isEmpty()) {
    line.action = CommandLine::Action::kRefuse;
    line.text =
        gallery::StartWords::Tr("unexpected argument %1",
                                QuoteForMessage(ToUtf8(parser.positionalArguments().first()))) +
        gallery::StartWords::Tr(" (see --help)");
  }
  if (parser.isSet(options.siteRoot)) line.flags.siteRoot = ToUtf8(parser.value(options.siteRoot));
  for (const QString& root : parser.values(options.pictureRoot))
    line.flags.pictureRoots.push_back(ToUtf8(root));
  if (parser.isSet(options.proxy)) line.proxy = ToUtf8(parser.value(options.proxy));
  // Only a plain run reads --save, so "--help --save x" shows the help without checking the list.
  if (line.action == CommandLine::Action::kRun) TakeSaveOptions(parser, options, line);
  return line;
}

}  // namespace gallery
