// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <sys/stat.h>

#include <QCommandLineParser>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "names.h"

#ifndef QUORBIX_VERSION
#define QUORBIX_VERSION "unknown"
#endif

namespace quorbix::ui {

CommandLine parseCommandLine(const QStringList& args, const std::string& cwd) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Renames many files of one directory in one go, with a preview of every "
                     "rename and undo."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("DIRECTORY"),
                               QStringLiteral("Where the lists start (default: the current "
                                              "directory)."),
                               QStringLiteral("[DIRECTORY]"));
  CommandLine line;
  const std::string program = "quorbix";
  if (!parser.parse(args)) {
    line.status = 2;
    line.error = program + ": " + parser.errorText().toStdString();
    return line;
  }
  if (parser.isSet(help)) {
    // Read before the application exists, the text cannot know the program's name itself.
    line.output = parser.helpText()
                      .replace(QStringLiteral("<executable_name>"), QString::fromStdString(program))
                      .toStdString();
    return line;
  }
  if (parser.isSet(version)) {
    line.output = program + " " + QUORBIX_VERSION + "\n";
    return line;
  }
  const QStringList rest = parser.positionalArguments();
  if (rest.size() > 1) {
    line.status = 2;
    line.error = program + ": only one DIRECTORY may be given";
    return line;
  }
  line.listsDir = cwd;
  if (!rest.isEmpty()) {
    const std::string given = QFile::encodeName(rest.first()).toStdString();
    std::string dir = given.starts_with('/') ? given : cwd + "/" + given;
    struct stat st;
    int e = ::stat(dir.c_str(), &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? 0 : ENOTDIR);
    if (e != 0) {
      line.status = 2;
      line.error = program + ": " + given + ": " + std::strerror(e);
      return line;
    }
    line.listsDir = normalizedPath(dir);
  }
  line.run = true;
  return line;
}

}  // namespace quorbix::ui
