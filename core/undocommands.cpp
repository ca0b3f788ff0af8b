// SPDX-License-Identifier: GPL-3.0-or-later
// UNDO, Save Undo and Undo Previous.
#include <vector>

#include "fileerror.h"
#include "history.h"
#include "mainform.h"
#include "names.h"
#include "shownamesform.h"
#include "texts.h"
#include "undofile.h"

namespace quorbix {

namespace {

void copyLines(LineReader& from, LineWriter& to) {
  std::string line;
  while (from.next(line)) to.writeLine(line);
}

// The message of a file Undo Previous can read but not use as an undo file, and why.
void tellBadUndoFile(Dialogs& dialogs, const std::string& chosen, std::string_view why) {
  dialogs.messageBox(joined({text::kBadUndoFile, chosen, text::kCr, why}), text::kTitleOops,
                     Buttons::Ok);
}

}  // namespace

void MainForm::cmdUndo_Click() {
  // Set whatever the answer: a batch still waiting in an open confirmation window then
  // offers no undo either, as it always has.
  state_.undo = true;
  if (dialogs_.messageBox(text::kUndoQuestion, text::kTitleUndoLast, Buttons::YesNo) ==
      Answer::No) {
    return;
  }
  view().setUndoButtonsVisible(false);

  closeStaleConfirmation();
  {
    auto undolist = files_.openRead(text::kUndolist);
    auto renlist = files_.openWrite(text::kRenlist);
    copyLines(*undolist, *renlist);
    renlist->close();
  }

  // The first reference loads the window, and its load runs before these captions are set.
  ShownamesForm& confirm = frmShownames();
  confirm.view().setCaption(ShownamesLabel::Count, plainNumber(state_.selected));
  confirm.view().setCaption(ShownamesLabel::Directory, confirm.plan().dir);
  forms_.showShownames();
}

void MainForm::cmdSaveUndo_Click() {
  std::string chosen = dialogs_.fileDialog(DialogKind::Save, view().dirPath());
  files_.setCurrentDir(state_.homepath);
  if (chosen.empty()) return;
  std::string name = undoFileName(chosen);
  // The undo file names the folder where the batch of "undolist" ran.
  if (std::string_view problem = undoDirProblem(state_.undoDir); !problem.empty()) {
    tellUnsaved(text::kSaveUndoFailed, problem);
    return;
  }
  // The dialog asked before replacing the name it was given, not the upper-cased one with
  // ".und" that is written: a file of that name is asked about here.
  if (name != chosen && files_.exists(name)) {
    const Answer answer = dialogs_.messageBox(joined({name, text::kReplaceQuestionEnd}),
                                              text::kTitleProgram, Buttons::YesNo);
    if (answer != Answer::Yes) return;
  }

  // "undolist" is a working file: a failure to read it is the program's own. The undo file is
  // the user's choice: a failure to write it is told, and the program goes on.
  std::vector<std::string> lines{state_.undoDir};
  {
    auto undolist = files_.openRead(text::kUndolist);
    std::string line;
    while (undolist->next(line)) lines.push_back(std::move(line));
  }
  try {
    // Written whole or not at all: a full disk never leaves a cut-off undo file, nor takes
    // away the one that was there.
    files_.writeWholeFile(name, lines);
  } catch (const FileError& e) {
    tellUnsaved(text::kSaveUndoFailed, e.what());
  }
}

void MainForm::tellUnsaved(std::string_view what, std::string_view why) {
  dialogs_.messageBox(joined({what, why, text::kCr, text::kNothingChanged}), text::kTitleOops,
                      Buttons::Ok);
}

void MainForm::Cmdundoprev_Click() {
  // The history is offered beside the usual places, so a batch is found again without
  // knowing where the program keeps it.
  std::vector<std::string> places;
  if (!context_.historyDir.empty() && files_.isDirectory(context_.historyDir)) {
    places.push_back(context_.historyDir);
  }
  std::string chosen = dialogs_.fileDialog(DialogKind::Open, view().dirPath(), places);
  if (chosen.empty()) return;
  files_.setCurrentDir(state_.homepath);

  // The whole file is read and checked before anything is written, so a file that is not an
  // undo file leaves "undolist" and the batch directory as they were. Only a regular file of
  // no more bytes than an undo file can have is read: a pipe would hang the program, a device
  // such as /dev/zero never end, a huge file take all memory.
  UndoFile undo;
  try {
    undo = parseUndoFile(files_.readChosenFile(chosen, kUndoMostFileBytes));
  } catch (const RefusedFile& e) {
    tellBadUndoFile(
        dialogs_, chosen,
        e.refusal() == Refusal::kTooLarge ? text::kUndoFileTooLarge : text::kUndoFileNotRegular);
    return;
  } catch (const FileError& e) {
    tellUnsaved(text::kReadUndoFailed, e.what());
    return;
  }
  std::string dir;
  if (undo.problem.empty()) {
    const std::string& first = undo.lines.front();
    dir = undoFileDir(chosen, first);
    if (!files_.isDirectory(dir)) {
      undo.problem = joined({text::kUndoFileDirStart, first, text::kUndoFileDirEnd});
    }
  }
  if (!undo.problem.empty()) {
    tellBadUndoFile(dialogs_, chosen, undo.problem);
    return;
  }

  closeStaleConfirmation();
  auto undolist = files_.openWrite(text::kUndolist);
  for (std::size_t i = 1; i < undo.lines.size(); ++i) undolist->writeLine(undo.lines[i]);
  undolist->close();
  // A last line without a line end may be a line cut off by a full disk or a crash: the
  // confirmation window marks its entry. The directory line alone is no entry to mark.
  if (undo.unended && undo.lines.size() > 1) {
    state_.unendedLine = undo.lines.back();
  } else {
    state_.unendedLine.clear();
  }
  setBatchDir(dir);
  setUndoDir(dir);
  view().setDirPath(state_.path);
  cmdUndo_Click();
}

}  // namespace quorbix
