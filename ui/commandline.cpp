// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "names.h"
#include "texts.h"

#ifndef QUORBIX_VERSION
#define QUORBIX_VERSION "unknown"
#endif

namespace quorbix::ui {

namespace {

const std::string kProgram = "quorbix";

// The parser works on QStrings; Latin-1 maps every byte to one character and back, so a name
// that is not valid UTF-8 leaves the parser as the bytes it came in as.
QString fromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string toBytes(const QString& text) { return text.toLatin1().toStdString(); }

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name ending in "/", "." or ".." can only mean a folder.
bool namesAFolder(std::string_view given) {
  const std::string_view last = given.substr(given.find_last_of('/') + 1);
  return given.ends_with('/') || last == "." || last == "..";
}

GivenFile lookUp(const std::string& given, const std::string& cwd, int cwdError) {
  GivenFile file;
  file.given = given;
  if (given.empty()) {
    file.error = ENOENT;
    return file;
  }
  if (!given.starts_with('/') && cwd.empty()) {
    file.error = cwdError != 0 ? cwdError : ENOENT;
    return file;
  }
  // Looked at as the text reads, so a long run of "./" or "x/.." never makes the path too
  // long for the system, and the folder looked at is the folder the lists then show.
  file.path = normalizedPath(given.starts_with('/') ? given : cwd + "/" + given);
  const std::size_t slash = file.path.find_last_of('/');
  file.dir = slash == 0 ? "/" : file.path.substr(0, slash);
  file.name = file.path.substr(slash + 1);
  struct stat st;
  if (::stat(file.path.c_str(), &st) == 0) {
    file.isDir = S_ISDIR(st.st_mode);
    if (namesAFolder(given) && !file.isDir) file.error = ENOTDIR;
  } else {
    const int e = errno;
    // A link that leads nowhere is there all the same; the file list decides about it.
    if (e != ENOENT || namesAFolder(given) || ::lstat(file.path.c_str(), &st) != 0) file.error = e;
  }
  return file;
}

// Whether the folder of a FILE is there to start the lists in, the FILE itself or not.
bool folderIsThere(const GivenFile& file) {
  if (file.isDir || file.path.empty()) return false;
  return file.error == 0 || (file.error == ENOENT && isDirectory(file.dir));
}

std::string refusal(const GivenFile& file) {
  if (file.path.empty() && !file.given.empty()) {
    return kProgram + ": " + file.given +
           ": the current directory cannot be read: " + std::strerror(file.error);
  }
  return kProgram + ": " + file.given + ": " + std::strerror(file.error);
}

CommandLine refused(std::string error) {
  CommandLine line;
  line.status = kExitBadCommand;
  line.error = std::move(error);
  return line;
}

}  // namespace

std::string currentDirectory(int& error) {
  error = 0;
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) {
      error = errno;
      return {};
    }
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& cwd,
                             int cwdError) {
  QCommandLineParser parser;
  // "-platform" or "-x.txt" is refused as the one option it reads as, not as a row of
  // one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(
      QStringLiteral("Renames many files of one directory in one go, with a preview of every "
                     "rename and undo."));
  // A help option of its own: Qt's would also offer --help-all, which lists Qt's own options,
  // and the program takes none of them.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays help on commandline options."));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("DIRECTORY"),
                               QStringLiteral("Where the lists start (default: the current "
                                              "directory)."),
                               QStringLiteral("[DIRECTORY"));
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("Files to select: the lists start in the folder of the first, and the "
                     "given files of that folder are selected. Put a name that begins with "
                     "\"-\" after \"--\"."),
      // The two make one usage line: [DIRECTORY | FILE...].
      QStringLiteral("| FILE...]"));
  QStringList arguments;
  arguments.reserve(static_cast<qsizetype>(args.size()));
  for (const std::string& arg : args) arguments.append(fromBytes(arg));
  if (arguments.isEmpty()) arguments.append(fromBytes(kProgram));

  if (!parser.parse(arguments)) return refused(kProgram + ": " + toBytes(parser.errorText()));
  CommandLine line;
  if (parser.isSet(help)) {
    // Read before the application exists, the text cannot know the program's name itself.
    QString text = parser.helpText();
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(QStringLiteral("Usage: ")) && options > 0) {
      text = QStringLiteral("Usage: ") + fromBytes(kProgram) + text.mid(options);
    }
    line.output = text.toStdString();
    return line;
  }
  if (parser.isSet(version)) {
    line.output = kProgram + " " + QUORBIX_VERSION + "\n";
    return line;
  }

  std::vector<std::string> names;
  for (const QString& name : parser.positionalArguments()) names.push_back(toBytes(name));
  if (names.empty()) {
    if (cwd.empty()) {
      return refused(kProgram + ": the current directory cannot be read: " +
                     std::strerror(cwdError != 0 ? cwdError : ENOENT) +
                     "; name a DIRECTORY to start in");
    }
    line.listsDir = cwd;
    line.run = true;
    return line;
  }

  std::vector<GivenFile> files;
  files.reserve(names.size());
  for (const std::string& name : names) files.push_back(lookUp(name, cwd, cwdError));
  if (files.size() == 1) {
    const GivenFile& only = files.front();
    // One name that is not there may have meant a DIRECTORY as well as a FILE.
    if (only.error != 0) return refused(refusal(only));
    if (only.isDir) {
      line.listsDir = only.path;
      line.run = true;
      return line;
    }
  } else {
    bool allFolders = true;
    for (const GivenFile& file : files) allFolders = allFolders && file.error == 0 && file.isDir;
    if (allFolders) return refused(kProgram + ": only one DIRECTORY may be given");
  }
  const GivenFile* first = nullptr;
  for (const GivenFile& file : files) {
    if (folderIsThere(file)) {
      first = &file;
      break;
    }
  }
  if (first == nullptr) {
    for (const GivenFile& file : files) {
      if (!file.isDir) return refused(refusal(file));
    }
    return refused(refusal(files.front()));
  }
  line.listsDir = first->dir;
  line.files = std::move(files);
  line.run = true;
  return line;
}

std::string givenFileProblem(const GivenFile& file, const std::string& listsDir) {
  if (file.given.empty()) return std::string(text::kGivenMissing);
  if (file.path.empty()) return joined({text::kGivenNoCurrentDir, std::strerror(file.error)});
  if (file.error == ENOENT) return std::string(text::kGivenMissing);
  if (file.error != 0) return joined({text::kGivenUnreachable, std::strerror(file.error)});
  if (file.isDir) return std::string(text::kGivenIsFolder);
  if (!sameFile(file.dir, listsDir)) {
    return joined({text::kGivenOtherFolder, listsDir, text::kGivenOtherFolderEnd});
  }
  return {};
}

std::string_view notListedReason(const GivenFile& file) {
  struct stat st;
  if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return text::kGivenNotRegular;
  }
  if ((st.st_mode & S_IWUSR) == 0) return text::kGivenReadOnly;
  if (!isLineSafeName(file.name)) return text::kGivenNameNotListed;
  return text::kGivenNotListed;
}

}  // namespace quorbix::ui
