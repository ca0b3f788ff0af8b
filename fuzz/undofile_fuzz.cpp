// SPDX-License-Identifier: GPL-3.0-or-later
// Undo Previous over a fuzzed undo file, answered Yes, then OK in the confirmation window.
// A file that is not an undo file leaves "undolist", the batch directory and the tree as
// they were; an undo file is carried out under the same rules as every batch.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "linereader.h"
#include "mainform.h"
#include "names.h"
#include "posixfileops.h"
#include "shownamesform.h"
#include "texts.h"

using namespace quorbix;
using quorbix::fuzz::check;

namespace {

bool within(const std::string& path, const std::string& dir) {
  return path == dir || path.rfind(dir + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& tree = fuzz::scratch();
  tree.reset();

  // The first byte picks the directory line, so the fuzzer reaches real directories of the
  // scratch tree at once; from 16 on the input is the whole file, directory line included.
  std::string file;
  const uint8_t mode = size > 0 ? data[0] : 0xff;
  const std::string rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                         size > 0 ? size - 1 : 0);
  const std::string dirLines[] = {tree.batch + "/",     tree.batch,          "../batch/",
                                  tree.outside + "/",   tree.batch + "/sub", "",
                                  tree.root + "/none/", tree.batch + "/a"};
  if (mode < 16) {
    file = dirLines[mode % 8] + "\r\n" + rest;
  } else {
    file = rest;
  }
  const std::string chosen = tree.home + "/PREVIOUS.UND";
  fuzz::writeFile(chosen, file);
  const std::string undolistPath = tree.home + "/" + std::string(text::kUndolist);
  const std::string earlierJournal = "earlier.txt > journal.txt\r\n";
  fuzz::writeFile(undolistPath, earlierJournal);

  const std::vector<std::string> lines = splitLines(file);
  // As the program sees it: a relative directory line is taken from the undo file's folder,
  // and a line holding a NUL byte names no directory at all.
  const std::string dir = lines.empty() ? std::string() : undoFileDir(chosen, lines.front());
  struct stat st;
  const bool usable = !lines.empty() && !lines.front().empty() &&
                      dir.find('\0') == std::string::npos && ::stat(dir.c_str(), &st) == 0 &&
                      S_ISDIR(st.st_mode);
  std::string target;
  if (usable) {
    char real[PATH_MAX];
    if (::realpath(dir.c_str(), real) == nullptr) return 0;
    target = real;
    // Only the scratch tree is ever renamed in: the machine's own directories are not a
    // playground, whatever the fuzzer writes.
    if (!within(target, tree.batch) && !within(target, tree.outside)) return 0;
  }

  fuzz::FakeWindows windows;
  windows.dir = tree.batch;
  PosixFileOps files;
  MainForm core(windows, windows, windows, files);
  core.Form_Load();
  const std::string earlierPath = batchPath(tree.batch);
  core.state().path = earlierPath;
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
    check(!core.shownamesLoaded(), "a file that is not an undo file opens the confirmation");
    fuzz::Tree after = fuzz::snapshotTree(tree.root);
    after.erase(fuzz::inodeOf(tree.home));
    fuzz::Tree expected = before;
    expected.erase(fuzz::inodeOf(tree.home));
    check(after == expected, "a file that is not an undo file changed the tree");
    return 0;
  }

  check(core.state().path == dir, "path is not the directory of the directory line");
  check(windows.dir == dir, "the directory list does not follow the undo file");
  const std::vector<std::string> journal(lines.begin() + 1, lines.end());
  check(splitLines(fuzz::readFile(undolistPath)) == journal,
        "\"undolist\" does not hold the undo file's lines");
  check(!windows.boxes.empty() && windows.boxes.back().title == text::kTitleUndoLast,
        "the UNDO question was not asked");
  check(core.shownamesLoaded() && windows.shownamesShown, "no confirmation window");
  check(windows.shownames->entries.size() == journal.size(),
        "the confirmation list does not show one entry per undo line");
  fuzz::okAndCheck(core, windows, target);
  check(!windows.undoButtonsVisible, "an undo batch offers undo");
  core.Form_Unload();
  return 0;
}
