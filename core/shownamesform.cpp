#include "shownamesform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dirlist.h"
#include "fileerror.h"
#include "mainform.h"
#include "names.h"
#include "texts.h"
#include "unnameform.h"

namespace quorbix {

ShownamesForm::ShownamesForm(MainForm& main) : main_(main) {}

void ShownamesForm::Form_Load() {
  showpath();
  view_->setCaption(ShownamesLabel::Label5, spacedNumber(main_.state().selected));
  listRenlist();
}

void ShownamesForm::showpath() {
  const std::string& chosen = main_.state().path;
  path = lowerAscii(chosen);
  batchdir = chosen;
  view_->setCaption(ShownamesLabel::Label3, showpathCaption(chosen));
}

std::size_t ShownamesForm::listRenlist() {
  view_->clearEntries();
  auto renlist = main_.files().openRead(std::string(text::kRenlist));
  // Each entry is made in one buffer that keeps the prefix and grows only for a longer line.
  const std::size_t prefix = text::kRenamePrefix.size();
  std::vector<char> entry(prefix + 256);
  std::memcpy(entry.data(), text::kRenamePrefix.data(), prefix);
  std::string_view line;
  std::size_t count = 0;
  while (renlist->nextView(line)) {
    if (prefix + line.size() > entry.size()) entry.resize(2 * (prefix + line.size()));
    std::memcpy(entry.data() + prefix, line.data(), line.size());
    view_->addEntry({entry.data(), prefix + line.size()});
    ++count;
  }
  view_->sortEntries();
  return count;
}

void ShownamesForm::cmdRemove_Click() {
  int n = view_->entryCount();
  std::vector<bool> remove(static_cast<std::size_t>(n), false);
  for (int row : view_->selectedRows()) {
    if (row >= 0 && row < n) remove[static_cast<std::size_t>(row)] = true;
  }
  {
    auto renlist = main_.files().openWrite(std::string(text::kRenlist));
    for (int i = 0; i < n; ++i) {
      if (remove[static_cast<std::size_t>(i)]) continue;
      std::string entry = view_->entryText(i);
      renlist->writeLine(
          std::string_view(entry).substr(std::min(entry.size(), text::kRenamePrefix.size())));
    }
    renlist->close();
  }
  std::size_t count = listRenlist();
  view_->setCaption(ShownamesLabel::Label1, std::string(text::kSelected) +
                                                spacedNumber(static_cast<long>(count)) +
                                                std::string(text::kFilesIn) + path);
}

void ShownamesForm::cmdCancel_Click() { main_.unloadShownames(); }

void ShownamesForm::cmdHelp_Click() { main_.cmdHelp_Click(); }

bool ShownamesForm::splitline(const std::string& line) {
  auto pair = splitLine(line);
  if (!pair) return false;
  oldname = std::move(pair->oldName);
  newname = std::move(pair->newName);
  return true;
}

void ShownamesForm::cmdOk_Click() {
  mainstate& state = main_.state();
  FileOps& files = main_.files();
  Windows& windows = main_.windows();
  const std::string unnameable(text::kUnnameable);

  long failcount = 0;
  long donecount = 0;
  bool failed = false;
  // Failure lines that could not be appended to "unnameable": still counted and still shown.
  std::vector<std::string> unrecorded;
  int unrecordedErrno = 0;
  std::string curline;
  auto failure = [&] {
    if (int e = files.appendLine(unnameable, curline)) {
      unrecorded.push_back(curline);
      unrecordedErrno = e;
    }
    failed = true;
    ++failcount;
  };

  {
    auto renlist = files.openRead(std::string(text::kRenlist));
    auto undolist = files.openJournal(std::string(text::kUndolist));
    auto dir = files.openBatchDir(batchdir);
    while (renlist->next(curline)) {
      // A new name that its undo line could not carry would split there elsewhere and so
      // undo another file: such an entry (only an edited list or undo file can hold one)
      // fails.
      if (!splitline(curline) || !isLineSafeName(newname)) {
        failure();
        continue;
      }
      // The undo line reaches the system before the rename is tried, so a crash at any
      // instant never leaves a renamed file without its undo line. An entry whose line
      // cannot be written is not renamed at all.
      if (undolist->append(joinLine(newname, oldname)) != 0) {
        failure();
        continue;
      }
      if (dir->rename(oldname, newname) != 0) {
        if (int e = undolist->dropLast()) {
          throw FileError("Taking back the last line of the undo journal",
                          state.homepath + "/" + std::string(text::kUndolist), e);
        }
        failure();
        continue;
      }
      ++donecount;
    }
    if (int e = undolist->sync()) {
      throw FileError("Writing the undo journal",
                      state.homepath + "/" + std::string(text::kUndolist), e);
    }
  }

  main_.view().refreshFiles();

  if (failed) {
    std::vector<std::string> items;
    if (unrecorded.empty() || files.exists(unnameable)) {
      auto lines = files.openRead(unnameable);
      while (lines->next(curline)) items.push_back(curline);
    }
    items.insert(items.end(), unrecorded.begin(), unrecorded.end());
    main_.frmUnname().addItems(items);
    files.setCurrentDir(state.homepath);
    windows.showUnname();
    if (!unrecorded.empty()) {
      windows.messageBox(std::string(text::kUnrecordedFailures) + state.homepath + ": " +
                             std::strerror(unrecordedErrno) + std::string(text::kCr) +
                             std::string(text::kUnrecordedHint),
                         std::string(text::kTitleOops), Buttons::Ok);
    }
  }

  if (state.undo == 0 && failcount < donecount) main_.view().setUndoButtonsVisible(true);
  main_.unloadShownames();
}

}  // namespace quorbix
