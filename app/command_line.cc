/*
 * Turns the program's arguments into one CommandLine. QCommandLineParser reads the two root
 * options plus help and version. The action is taken from the first case that applies: a parse
 * error, help, version, then a stray positional argument, and kRun when none does. The root values
 * are copied into flags whichever action was chosen.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>

namespace gallery {
namespace {

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

QString HelpText(const QCommandLineParser& parser) {
  // Without an application object the parser cannot know the program's name for its usage line.
  QString text = parser.helpText();
  text.replace(QStringLiteral("<executable_name>"), QStringLiteral("gallery-browser"));
  return text + QStringLiteral(
                    "\nThe same two roots can be set in "
                    "$XDG_CONFIG_HOME/gallery-browser/gallery-browser.conf\n"
                    "(~/.config/gallery-browser/gallery-browser.conf when XDG_CONFIG_HOME is "
                    "unset):\n  site-root = https://gallery.example\n"
                    "  picture-root = https://pics.gallery.example/\n"
                    "The command line wins over the file, the file over the built-in roots.\n");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Browses the albums of a picture-gallery site; a click on a picture saves it to the "
      "desktop folder."));
  // Each root option takes a value shown as URL, and its help names the built-in root compiled in
  // through GALLERY_SITE_ROOT or GALLERY_PICTURE_ROOT.
  const QCommandLineOption siteRoot(
      QStringLiteral("site-root"),
      QStringLiteral("Scheme and host of the gallery site (built-in: %1).")
          .arg(QStringLiteral(GALLERY_SITE_ROOT)),
      QStringLiteral("URL"));
  const QCommandLineOption pictureRoot(
      QStringLiteral("picture-root"),
      QStringLiteral("Scheme and host of its picture server (built-in: %1).")
          .arg(QStringLiteral(GALLERY_PICTURE_ROOT)),
      QStringLiteral("URL"));
  parser.addOptions({siteRoot, pictureRoot});
  // Not addHelpOption(): it also offers --help-all with Qt's own options, which this program
  // does not take (everything is settled before QApplication exists).
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version."));
  parser.addOptions({help, version});

  QStringList list;
  // Each argument is turned from the local 8-bit encoding into a QString. parse() takes the first
  // one as the program's name, not as a positional argument.
  for (const std::string& a : arguments) list << QString::fromLocal8Bit(a.c_str());
  CommandLine line;
  // A parse failure, such as an unknown option or a root option without its value, refuses the
  // line. The parser's message loses its final full stop so that " (see --help)" can follow it.
  if (!parser.parse(list)) {
    line.action = CommandLine::Action::kRefuse;
    QString why = parser.errorText();
    if (why.endsWith(QLatin1Char('.'))) why.chop(1);
    line.text = ToUtf8(why) + " (see --help)";
  } else if (parser.isSet(help)) {
    line.action = CommandLine::Action::kHelp;
    line.text = ToUtf8(HelpText(parser));
  } else if (parser.isSet(version)) {
    line.action = CommandLine::Action::kVersion;
    line.text = "gallery-browser " GALLERY_VERSION "\n";
  } else if (!parser.positionalArguments().isEmpty()) {
    line.action = CommandLine::Action::kRefuse;
    line.text =
        "unexpected argument \"" + ToUtf8(parser.positionalArguments().first()) + "\" (see --help)";
  }
  // Read whatever the action is, so flags carries every root option the parser recognised, even
  // when the line is refused or only asks for help.
  if (parser.isSet(siteRoot)) line.flags.siteRoot = ToUtf8(parser.value(siteRoot));
  if (parser.isSet(pictureRoot)) line.flags.pictureRoot = ToUtf8(parser.value(pictureRoot));
  return line;
}

}  // namespace gallery
