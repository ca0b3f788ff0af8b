// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "qtext.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/texts_program.h"

namespace quorbix::ui {

namespace {

const std::string kProgram(text::kCommand);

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

// A name ending in "/", "." or ".." can only mean a folder.
bool namesAFolder(std::string_view given) {
  const std::string_view last = given.substr(given.find_last_of('/') + 1);
  return given.ends_with('/') || last == "." || last == "..";
}

// The folder `text` names, from `cwd` when it is relative, as the system finds it: each link
// on the way is followed before a ".." after it is taken, as `ls` and `cd -P` take it. Empty,
// with `error` set, when the system finds none.
std::string systemPath(const std::string& cwd, const std::string& text, int& error) {
  char* found = ::realpath((text.starts_with('/') ? text : cwd + "/" + text).c_str(), nullptr);
  if (found == nullptr) {
    error = errno;
    return {};
  }
  std::string path(found);
  std::free(found);
  return path;
}

// An absolute path found by the system, and its folder and last part.
void setPath(GivenFile& file, const std::string& path) {
  const std::size_t last = path.find_last_of('/');
  file.dir = last == 0 ? "/" : path.substr(0, last);
  file.name = path.substr(last + 1);
  file.path = path;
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
    file.noCurrentDir = true;
    return file;
  }
  const bool folder = namesAFolder(given);
  const std::size_t slash = given.find_last_of('/');
  if (folder) {
    // A folder is found whole; its own folder is then the text before its last part.
    const std::string found = systemPath(cwd, given, file.error);
    if (found.empty()) return file;
    setPath(file, found);
  } else {
    // A bare name is in the current directory as it was read; anything before the last "/"
    // is a folder for the system to find.
    file.dir = slash == std::string::npos
                   ? cwd
                   : systemPath(cwd, given.substr(0, slash == 0 ? 1 : slash), file.error);
    if (file.dir.empty()) return file;
    file.name = slash == std::string::npos ? given : given.substr(slash + 1);
    file.path = (file.dir == "/" ? std::string() : file.dir) + "/" + file.name;
  }
  struct stat st;
  if (::stat(file.path.c_str(), &st) == 0) {
    file.isDir = S_ISDIR(st.st_mode);
    if (folder && !file.isDir) file.error = ENOTDIR;
    // A DIRECTORY named through a link is shown where it is, as one named with a final "/" is.
    if (!folder && file.isDir) {
      if (const std::string found = systemPath(cwd, file.path, file.error); !found.empty()) {
        setPath(file, found);
      }
    }
  } else {
    const int e = errno;
    // A link that leads nowhere is there all the same; the file list decides about it.
    if (e != ENOENT || folder || ::lstat(file.path.c_str(), &st) != 0) file.error = e;
  }
  return file;
}

// Whether the folder of a FILE is there to start the lists in, the FILE itself or not.
bool folderIsThere(const GivenFile& file) {
  if (file.isDir || file.dir.empty()) return false;
  return file.error == 0 || file.error == ENOENT;
}

// `name` whole when it is short; else its start, kGivenCut and its end, most of it the end,
// where a file's own name is. Neither part splits a UTF-8 character.
std::string shownName(std::string_view name) {
  if (name.size() <= kGivenShownBytes) return std::string(name);
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  const std::size_t room = kGivenShownBytes - text::kGivenCut.size();
  std::size_t headEnd = room / 3;
  while (headEnd > 0 && continues(name[headEnd])) --headEnd;
  std::size_t tailStart = name.size() - (room - room / 3);
  while (tailStart < name.size() && continues(name[tailStart])) ++tailStart;
  return joined({name.substr(0, headEnd), text::kGivenCut, name.substr(tailStart)});
}

std::string refusal(const GivenFile& file) {
  if (file.noCurrentDir) {
    return joined({kProgram, text::kLineGap, file.given, text::kLineGap,
                   text::kCurrentDirUnreadable, std::strerror(file.error)});
  }
  return joined({kProgram, text::kLineGap, file.given, text::kLineGap, std::strerror(file.error)});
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
  parser.setApplicationDescription(toQt(text::kHelpDescription));
  // A help option of its own: Qt's would also offer --help-all, which lists Qt's own options,
  // and the program takes none of them.
  const QCommandLineOption help({toQt(text::kHelpShortOption), toQt(text::kHelpLongOption)},
                                toQt(text::kHelpOptionTip));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(toQt(text::kDirectoryArgument), toQt(text::kDirectoryArgumentTip),
                               toQt(text::kDirectorySyntax));
  parser.addPositionalArgument(toQt(text::kFileArgument), toQt(text::kFileArgumentTip),
                               toQt(text::kFileSyntax));
  QStringList arguments;
  arguments.reserve(static_cast<qsizetype>(args.size()));
  for (const std::string& arg : args) arguments.append(fromBytes(arg));
  if (arguments.isEmpty()) arguments.append(fromBytes(kProgram));

  if (!parser.parse(arguments)) {
    return refused(joined({kProgram, text::kLineGap, toBytes(parser.errorText())}));
  }
  CommandLine line;
  if (parser.isSet(help)) {
    // Read before the application exists, the text cannot know the program's name itself.
    QString helpText = parser.helpText();
    const QString usage = toQt(text::kQtUsage);
    const qsizetype options = helpText.indexOf(toQt(text::kQtOptions));
    if (helpText.startsWith(usage) && options > 0) {
      helpText = usage + fromBytes(kProgram) + helpText.mid(options);
    }
    line.output = helpText.toStdString();
    return line;
  }
  if (parser.isSet(version)) {
    line.output = joined({kProgram, text::kVersionGap, QUORBIX_VERSION}) + "\n";
    return line;
  }

  std::vector<std::string> names;
  for (const QString& name : parser.positionalArguments()) names.push_back(toBytes(name));
  if (names.empty()) {
    if (cwd.empty()) {
      return refused(
          joined({kProgram, text::kLineGap, text::kCurrentDirUnreadable,
                  std::strerror(cwdError != 0 ? cwdError : ENOENT), text::kNameADirectory}));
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
    if (allFolders) return refused(joined({kProgram, text::kLineGap, text::kOneDirectory}));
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
  if (file.noCurrentDir) return joined({text::kGivenNoCurrentDir, std::strerror(file.error)});
  if (file.error == ENOENT) return std::string(text::kGivenMissing);
  if (file.error != 0) return joined({text::kGivenUnreachable, std::strerror(file.error)});
  if (file.isDir) return std::string(text::kGivenIsFolder);
  if (!sameFile(file.dir, listsDir)) {
    return joined({text::kGivenOtherFolder, shownName(listsDir), text::kGivenOtherFolderEnd});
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

std::string notSelectedMessage(const std::vector<NotSelected>& files) {
  if (files.empty()) return {};
  std::string message(text::kGivenNotSelected);
  const std::size_t named = std::min(files.size(), kGivenNamedAtMost);
  for (std::size_t i = 0; i < named; ++i) {
    message += text::kCr;
    message += shownName(files[i].given);
    message += text::kGivenSeparator;
    message += files[i].why;
  }
  if (files.size() > named) {
    message += text::kCr;
    message += text::kGivenMore;
    message += std::to_string(files.size() - named);
    message += text::kGivenMoreEnd;
  }
  return message;
}

int printAnswer(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (line.status != kExitOk) {
    // Nothing is left to tell a refusal to when standard error fails too.
    (void)std::fputs((line.error + "\n").c_str(), err);
    return line.status;
  }
  // The first failure is the one the system gave a reason for; a full disk shows at the flush,
  // a file system that writes late (NFS) at the close.
  int error = 0;
  if (std::fputs(line.output.c_str(), out) == EOF) error = errno;
  if (std::fflush(out) != 0 && error == 0) error = errno;
  if (std::ferror(out) != 0 && error == 0) error = EIO;
  if (std::fclose(out) != 0 && error == 0) error = errno;
  if (error == 0) return kExitOk;
  const FileError failure(text::kOpWriting, std::string(text::kStandardOutput), error);
  (void)std::fputs((joined({kProgram, text::kLineGap, failure.what()}) + "\n").c_str(), err);
  return kExitFailed;
}

}  // namespace quorbix::ui
