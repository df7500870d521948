/*
 * Turns the command line into a start decision: run with at most one file, or print a text and
 * exit. A scan of the raw argv, which needs no Qt object, spots a help or version request early;
 * the full parse then supplies the text or the absolute path.
 */
#include "register/ucommandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace {

constexpr int kUsageError = 2;

// Must run before parse() and helpText(), which know only what is declared here.
void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      QStringLiteral("Tillwick, a personal cash book. Opens FILE, or the data file used last."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("A Tillwick data file (*.tillwick) to open."),
                               QStringLiteral("[FILE]"));
}

}  // namespace

TStartArguments ParseStartArguments(const QStringList& arguments) {
  TStartArguments a;
  QCommandLineParser parser;
  Describe(parser);
  const auto usageError = [&](const QString& text) {
    a.run = false;
    a.exitCode = kUsageError;
    a.error = text + QStringLiteral("\n\n") + parser.helpText();
    return a;
  };
  // parse() only records an error, where process() would print it and end the program itself.
  if (!parser.parse(arguments)) return usageError(parser.errorText());
  // Tested before the version, so "--version --help" gives the help text, with exit code 0.
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    a.run = false;
    a.output = parser.helpText();
    return a;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    a.run = false;
    a.output =
        QStringLiteral("tillwick ") + QCoreApplication::applicationVersion() + QLatin1Char('\n');
    return a;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) return usageError(QStringLiteral("Only one file can be opened at a time."));
  // The running copy that may receive it has another working folder.
  if (!files.isEmpty() && !files.first().isEmpty())
    a.file = QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
  return a;
}

bool AsksHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* s = argv[i];
    // What follows "--" is a file name: "-- -h" gives false, "book -h" true.
    if (std::strcmp(s, "--") == 0) return false;
    for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
      if (std::strcmp(s, option) == 0) return true;
  }
  return false;
}
