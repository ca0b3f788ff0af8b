// SPDX-License-Identifier: GPL-3.0-or-later
// Undo Previous over a fuzzed undo file, answered Yes, then OK in the confirmation window.
// A file that is not an undo file leaves "undolist", the batch directory and the tree as
// they were; an undo file is carried out under the same rules as every batch. The bytes are
// also taken apart on their own, and every line kept must be a line of the input within the
// bounds of an undo file.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/mainform.h"
#include "forms/shownamesform.h"
#include "headless.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/undofile.h"

using namespace quorbix;
using quorbix::fuzz::check;
using quorbix::test::splitLines;

namespace {

bool within(const std::string& path, const std::string& dir) {
  return path == dir || path.rfind(dir + "/", 0) == 0;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Above this size the parse is not compared with the line reader's: a file of line ends
// alone would be millions of lines there.
constexpr std::size_t kComparedBytes = std::size_t{1} << 20;

// What parseUndoFile must give for `file`: lines that are the input's own, in order, each
// followed by a line end but perhaps the last, within the bounds; or a problem and no line,
// for a reason the bytes show.
void checkParse(const std::string& file, const UndoFile& parsed) {
  std::string_view body = file;
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  if (!parsed.problem.empty()) {
    check(parsed.lines.empty() && !parsed.unended, "a refused file keeps lines");
    if (file.size() > kUndoMostFileBytes) {
      check(parsed.problem == text::kUndoFileTooLarge, "a file too large is not refused as such");
    }
  } else {
    check(file.size() <= kUndoMostFileBytes, "a file too large is taken");
    check(!parsed.lines.empty() && !parsed.lines.front().empty(), "no directory line is taken");
    check(parsed.lines.size() <= kUndoMostEntries + 1, "more lines than a batch has are taken");
    std::size_t pos = 0;
    for (std::size_t i = 0; i < parsed.lines.size(); ++i) {
      const std::string& line = parsed.lines[i];
      const std::size_t most = i == 0 ? kUndoMostDirLineBytes : kUndoMostEntryLineBytes;
      check(line.size() <= most, "a line longer than an undo file's is taken");
      check(body.substr(pos, line.size()) == line, "a line is not the input's own");
      pos += line.size();
      const bool last = i + 1 == parsed.lines.size();
      if (pos == body.size()) {
        check(last && parsed.unended, "a line without a line end is not the unended last one");
        break;
      }
      check(isLineEnd(body[pos]), "a line does not end at a line end");
      pos += body[pos] == '\r' && pos + 1 < body.size() && body[pos + 1] == '\n' ? 2 : 1;
      if (last) check(pos == body.size() && !parsed.unended, "bytes after the last line");
    }
  }
  if (file.size() > kComparedBytes) return;
  // The same judgement from the working files' line reader.
  const std::vector<std::string> lines = splitLines(body);
  std::string expected;
  if (file.size() > kUndoMostFileBytes) {
    expected = text::kUndoFileTooLarge;
  } else {
    for (std::size_t i = 0; i < lines.size() && expected.empty(); ++i) {
      const std::size_t most = i == 0 ? kUndoMostDirLineBytes : kUndoMostEntryLineBytes;
      if (lines[i].size() > most) {
        expected = std::string(text::kUndoLineTooLongStart) + std::to_string(i + 1) +
                   std::string(text::kUndoLineTooLongEnd);
      } else if (i == kUndoMostEntries + 1) {
        expected = text::kUndoFileTooManyLines;
      }
    }
    if (expected.empty() && lines.empty()) expected = text::kUndoFileEmpty;
    if (expected.empty() && lines.front().empty()) expected = text::kUndoFileNoDirLine;
  }
  check(parsed.problem == expected, "the problem is not the one the lines show");
  if (expected.empty()) check(parsed.lines == lines, "the lines differ from the line reader's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& tree = fuzz::scratch();
  tree.reset();

  // The first byte picks the directory line, so the fuzzer reaches real directories of the
  // scratch tree at once; from 16 on the input is the whole file, directory line included.
  // From 0xE0 to 0xE9 it stretches the file to just below, at and just above a bound of an
  // undo file: an entry line, the directory line (made long with doubled "/", which leave
  // it the batch directory), the whole file's size; 0xE9 puts a byte-order mark first.
  std::string file;
  const uint8_t mode = size > 0 ? data[0] : 0xff;
  const std::string rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                         size > 0 ? size - 1 : 0);
  const std::string dirLines[] = {tree.batch + "/",     tree.batch,          "../batch/",
                                  tree.outside + "/",   tree.batch + "/sub", "",
                                  tree.root + "/none/", tree.batch + "/a"};
  if (mode < 16) {
    file = dirLines[mode % 8] + "\r\n" + rest;
  } else if (mode >= 0xE0 && mode <= 0xE2) {
    file =
        dirLines[0] + "\r\n" + std::string(kUndoMostEntryLineBytes - 1 + (mode - 0xE0), 'x') + rest;
  } else if (mode >= 0xE3 && mode <= 0xE5) {
    file = tree.batch;
    file.resize(kUndoMostDirLineBytes - 1 + (mode - 0xE3), '/');
    file += rest;
  } else if (mode >= 0xE6 && mode <= 0xE8) {
    const std::size_t target = kUndoMostFileBytes - 1 + (mode - 0xE6);
    // The filler repeated, appended in runs of 64 KiB or more: a file of some 50 MB made a
    // byte at a time would take most of the fuzzer's time.
    std::string filler = rest.empty() ? std::string("x") : rest;
    while (filler.size() < (std::size_t{1} << 16)) filler += filler;
    file = dirLines[0] + "\r\n";
    file.reserve(target + filler.size());
    while (file.size() < target) file += filler;
    file.resize(target);
  } else if (mode == 0xE9) {
    file = std::string(kByteOrderMark) + dirLines[0] + "\r\n" + rest;
  } else {
    file = rest;
  }
  const std::string chosen = tree.home + "/PREVIOUS.UND";
  fuzz::writeFile(chosen, file);
  const std::string undolistPath = tree.home + "/" + std::string(text::kUndolist);
  const std::string earlierJournal = "earlier.txt > journal.txt\r\n";
  fuzz::writeFile(undolistPath, earlierJournal);

  const UndoFile parsed = parseUndoFile(file);
  checkParse(file, parsed);
  const std::vector<std::string>& lines = parsed.lines;
  // As the program sees it: a relative directory line is taken from the undo file's folder,
  // and a line holding a NUL byte names no directory at all.
  const std::string dir = lines.empty() ? std::string() : undoFileDir(chosen, lines.front());
  struct stat st;
  const bool usable = parsed.problem.empty() && dir.find('\0') == std::string::npos &&
                      ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  std::string target;
  if (usable) {
    char real[PATH_MAX];
    if (::realpath(dir.c_str(), real) == nullptr) return 0;
    target = real;
    // Only the scratch tree is ever renamed in: the machine's own directories are not a
    // playground, whatever the fuzzer writes.
    if (!within(target, tree.batch) && !within(target, tree.outside)) return 0;
  }

  test::Session session({.home = tree.home});
  fuzz::FakeWindows& windows = session.windows;
  MainForm& core = session.core;
  windows.dir = tree.batch;
  const std::string earlierPath = batchPath(tree.batch);
  session.setBatchDir(tree.batch);
  windows.dialogAnswers.push_back(chosen);

  const fuzz::Tree before = fuzz::snapshotTree(tree.root);
  core.Cmdundoprev_Click();

  if (!usable) {
    check(fuzz::readFile(undolistPath) == earlierJournal,
          "a file that is not an undo file changed \"undolist\"");
    check(core.state().path == earlierPath, "a file that is not an undo file changed path");
    check(windows.dir == tree.batch, "a file that is not an undo file moved the directory list");
    check(windows.boxes.size() == 1 && windows.boxes[0].title == text::kTitleOops &&
              windows.boxes[0].prompt.rfind(std::string(text::kBadUndoFile), 0) == 0,
          "a file that is not an undo file is not reported");
    check(!core.forms().shownamesLoaded(),
          "a file that is not an undo file opens the confirmation");
    fuzz::Tree after = fuzz::snapshotTree(tree.root);
    after.erase(fuzz::inodeOf(tree.home));
    fuzz::Tree expected = before;
    expected.erase(fuzz::inodeOf(tree.home));
    check(after == expected, "a file that is not an undo file changed the tree");
    return 0;
  }

  check(core.state().path == dir, "path is not the directory of the directory line");
  const bool marked = parsed.unended && lines.size() > 1;
  check(core.state().unendedLine == (marked ? lines.back() : std::string()),
        "the unended last line is not the one the confirmation marks");
  check(windows.dir == dir, "the directory list does not follow the undo file");
  const std::vector<std::string> journal(lines.begin() + 1, lines.end());
  check(splitLines(fuzz::readFile(undolistPath)) == journal,
        "\"undolist\" does not hold the undo file's lines");
  check(!windows.boxes.empty() && windows.boxes.back().title == text::kTitleUndoLast,
        "the UNDO question was not asked");
  check(core.forms().shownamesLoaded() && windows.shownamesShown, "no confirmation window");
  check(windows.shownames->entries.size() == journal.size(),
        "the confirmation list does not show one entry per undo line");
  fuzz::okAndCheck(session, target);
  check(!windows.undoButtonsVisible, "an undo batch offers undo");
  core.Form_Unload();
  return 0;
}
