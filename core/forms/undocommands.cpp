// SPDX-License-Identifier: GPL-3.0-or-later
// UNDO, Save Undo and Undo Previous.
#include <vector>

#include "forms/mainform.h"
#include "rules/fileerror.h"
#include "rules/history.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/undofile.h"

namespace quorbix {

namespace {

void copyLines(LineReader& from, LineWriter& to) {
  std::string line;
  while (from.next(line)) to.writeLine(line);
}

// An undo file read whole and checked, or why it cannot be used.
struct CheckedUndoFile {
  UndoFile undo;
  std::string dir;        // the directory of its batch
  std::string complaint;  // the message to the user when it cannot be used; empty when it can
};

// The whole file is read and checked before anything is written, so a file that is not an
// undo file leaves "undolist" and the batch directory as they were. Only a regular file of no
// more bytes than an undo file can have is read: a pipe would hang the program, a device such
// as /dev/zero never end, a huge file take all memory.
CheckedUndoFile readUndoFile(FileOps& files, const std::string& chosen) {
  CheckedUndoFile checked;
  try {
    checked.undo = parseUndoFile(files.readChosenFile(chosen, kUndoMostFileBytes));
  } catch (const RefusedFile& e) {
    checked.undo.problem =
        e.refusal() == Refusal::kTooLarge ? text::kUndoFileTooLarge : text::kUndoFileNotRegular;
  } catch (const FileError& e) {
    checked.complaint = joined({text::kReadUndoFailed, e.what(), text::kCr, text::kNothingChanged});
    return checked;
  }
  if (checked.undo.problem.empty()) {
    const std::string& first = checked.undo.lines.front();
    checked.dir = undoFileDir(chosen, first);
    if (!files.isDirectory(checked.dir)) {
      checked.undo.problem = joined({text::kUndoFileDirStart, first, text::kUndoFileDirEnd});
    }
  }
  if (!checked.undo.problem.empty()) {
    checked.complaint = joined({text::kBadUndoFile, chosen, text::kCr, checked.undo.problem});
  }
  return checked;
}

// The question asked at start about a batch that never ended.
std::string interruptedQuestion(const CheckedUndoFile& batch, std::size_t others) {
  const std::size_t renames = batch.undo.lines.size() - 1;
  std::string question =
      joined({text::kInterruptedStart, batch.dir, text::kInterruptedAfter,
              plainNumber(static_cast<long>(renames)),
              renames == 1 ? text::kInterruptedRename : text::kInterruptedRenames, text::kCr,
              text::kInterruptedQuestion, text::kCr, text::kInterruptedNoKeeps});
  if (others > 0) {
    question +=
        joined({text::kCr, text::kInterruptedOthersStart, plainNumber(static_cast<long>(others)),
                others == 1 ? text::kInterruptedOther : text::kInterruptedOthers});
  }
  return question;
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
  confirmUndo();
}

void MainForm::confirmUndo() {
  view().setUndoButtonsVisible(false);

  forms_.unloadShownames();  // an earlier batch's window, before "renlist" is rewritten
  {
    auto undolist = files_.openRead(text::kUndolist);
    auto renlist = files_.openWrite(text::kRenlist);
    copyLines(*undolist, *renlist);
    renlist->close();
  }

  // The first reference loads the window as an undo's, with the undo's captions.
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
  if (!historyDir_.empty() && files_.isDirectory(historyDir_)) {
    places.push_back(historyDir_);
  }
  std::string chosen = dialogs_.fileDialog(DialogKind::Open, view().dirPath(), places);
  if (chosen.empty()) return;
  files_.setCurrentDir(state_.homepath);

  const CheckedUndoFile checked = readUndoFile(files_, chosen);
  if (!checked.complaint.empty()) {
    dialogs_.messageBox(checked.complaint, text::kTitleOops, Buttons::Ok);
    return;
  }
  takeUndoFile(checked.undo, checked.dir);
  cmdUndo_Click();
}

void MainForm::takeUndoFile(const UndoFile& undo, const std::string& dir) {
  forms_.unloadShownames();  // an earlier batch's window, before "undolist" is rewritten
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
}

void MainForm::offerInterruptedBatch() {
  if (historyDir_.empty()) return;
  const std::vector<std::string> found = files_.interruptedHistory(historyDir_);
  for (std::size_t i = 0; i < found.size(); ++i) {
    // A file that cannot be used now (its folder on a drive not mounted, say) is left as it
    // is, to be offered at a later start.
    const CheckedUndoFile batch = readUndoFile(files_, found[i]);
    if (!batch.complaint.empty() || batch.undo.lines.size() < 2) continue;
    // Marked before the question, so that a window started meanwhile does not ask too, and
    // whatever the answer: the file stays in the history, as valid an undo file as before,
    // where Undo Previous finds it.
    std::string offered;
    if (files_.markOffered(found[i], offered) != 0) continue;
    const Answer answer = dialogs_.messageBox(interruptedQuestion(batch, found.size() - i - 1),
                                              text::kTitleProgram, Buttons::YesNo);
    if (answer != Answer::Yes) return;
    // An undo batch, as Undo Previous makes one after its question.
    state_.undo = true;
    takeUndoFile(batch.undo, batch.dir);
    confirmUndo();
    return;
  }
}

}  // namespace quorbix
