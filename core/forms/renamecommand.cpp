// SPDX-License-Identifier: GPL-3.0-or-later
// The Rename command: the checks of the selection and the fields, then "oldname", "newname"
// (numbering.cpp) and "renlist", and the confirmation window.
#include <algorithm>

#include "forms/mainform.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

namespace {
constexpr long kMostFiles = 32767;  // the batch count is a signed 16-bit number
}  // namespace

void MainForm::cmdRename_Click() {
  // The first two steps hold whatever the checks find: a refused command still leaves an
  // ordinary batch in the directory shown.
  state_.undo = false;
  state_.unendedLine.clear();
  setBatchDir(batchPath(view().dirPath()));
  if (!checkselection()) return;
  if (!checktext(MainField::Name)) return;
  if (!checktext(MainField::Extension)) return;
  if (!makelists()) return;
  makerenlist();
  showrenlist();
}

bool MainForm::checkselection() {
  state_.selected = 0;
  long count = 0;
  MainView& files = view();
  int entries = files.fileCount();
  for (int i = 0; i < entries; ++i) {
    if (files.fileSelected(i)) ++count;
  }
  if (count == 0) {
    dialogs_.messageBox(text::kSelectFiles, text::kTitleOops, Buttons::Ok);
    return false;
  }
  if (count > kMostFiles) {
    // Refused before any working file is written: the batch count could not hold it.
    dialogs_.messageBox(text::kTooManyFiles, text::kTitleOops, Buttons::Ok);
    return false;
  }
  state_.selected = 1;
  return true;
}

bool MainForm::checktext(MainField box) {
  std::string boxText = view().fieldText(box);
  if (fieldAccepted(boxText, view().fieldText(MainField::Extension))) return true;
  dialogs_.messageBox(joined({text::kIllegalCharacter, boxText}), text::kTitleOops, Buttons::Ok);
  view().selecttext(box);
  return false;
}

bool MainForm::makelists() {
  listold();
  return makenewnames();
}

void MainForm::listold() {
  // A confirmation window still open on an earlier batch is closed before the working files
  // are rewritten under it.
  forms_.unloadShownames();
  auto oldnames = files_.openWrite(text::kOldname);
  MainView& files = view();
  int entries = files.fileCount();
  for (int i = 0; i < entries; ++i) {
    if (files.fileSelected(i)) oldnames->writeLine(files.fileName(i));
  }
  oldnames->close();

  long count = 0;
  auto reread = files_.openRead(text::kOldname);
  std::string_view line;
  while (reread->nextView(line)) ++count;
  state_.selected = static_cast<std::int16_t>(std::min(count, kMostFiles));
}

void MainForm::makerenlist() {
  auto oldnames = files_.openRead(text::kOldname);
  auto newnames = files_.openRead(text::kNewname);
  auto renlist = files_.openWrite(text::kRenlist);
  // Each reader's line stays valid until that reader's next call, so the pair is written
  // straight from the two readers' buffers.
  std::string_view line[3] = {{}, text::kSeparator, {}};
  for (long k = 1; k <= state_.selected; ++k) {
    if (!oldnames->nextView(line[0]) || !newnames->nextView(line[2])) {
      throw FileError(text::kOpReadingOldAndNew, state_.homepath, text::kOldAndNewTooShort);
    }
    renlist->writeLinePieces(line);
  }
  renlist->close();
}

void MainForm::showrenlist() { forms_.showShownames(); }

}  // namespace quorbix
