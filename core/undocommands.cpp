// SPDX-License-Identifier: GPL-3.0-or-later
// UNDO, Save Undo and Undo Previous.
#include <vector>

#include "fileerror.h"
#include "history.h"
#include "mainform.h"
#include "names.h"
#include "shownamesform.h"
#include "texts.h"
#include "unnameform.h"

namespace quorbix {

namespace {

void copyLines(LineReader& from, LineWriter& to) {
  std::string line;
  while (from.next(line)) to.writeLine(line);
}

}  // namespace

void MainForm::cmdUndo_Click() {
  state_.undo = static_cast<std::int16_t>(dialogs_.messageBox(
      std::string(text::kUndoQuestion), std::string(text::kTitleUndoLast), Buttons::YesNo));
  if (state_.undo == static_cast<std::int16_t>(Answer::No)) return;
  view().setUndoButtonsVisible(false);

  closeStaleConfirmation();
  {
    auto undolist = files_.openRead(std::string(text::kUndolist));
    auto renlist = files_.openWrite(std::string(text::kRenlist));
    copyLines(*undolist, *renlist);
    renlist->close();
  }

  // The first reference loads the window, and its load runs before these captions are set.
  ShownamesForm& confirm = frmShownames();
  confirm.view().setCaption(ShownamesLabel::Label5, plainNumber(state_.selected));
  confirm.view().setCaption(ShownamesLabel::Label3, state_.path);
  forms_.showShownames();
}

void MainForm::cmdSaveUndo_Click() {
  frmUnname();  // the shared file dialog belongs to the failure window, which loads hidden
  std::string chosen = dialogs_.fileDialog(DialogKind::Save);
  files_.setCurrentDir(state_.homepath);
  if (chosen.empty()) return;
  std::string name = undoFileName(chosen);
  if (std::string_view problem = undoDirProblem(state_.path); !problem.empty()) {
    tellUnsaved(text::kSaveUndoFailed, std::string(problem));
    return;
  }

  // "undolist" is a working file: a failure to read it is the program's own. The undo file is
  // the user's choice: a failure to write it is told, and the program goes on.
  std::vector<std::string> lines;
  {
    auto undolist = files_.openRead(std::string(text::kUndolist));
    std::string line;
    while (undolist->next(line)) lines.push_back(std::move(line));
  }
  try {
    auto undoFile = files_.openWrite(name);
    undoFile->writeLine(state_.path);
    for (const std::string& line : lines) undoFile->writeLine(line);
    undoFile->close();
  } catch (const FileError& e) {
    tellUnsaved(text::kSaveUndoFailed, e.what());
  }
}

void MainForm::tellUnsaved(std::string_view what, const std::string& why) {
  dialogs_.messageBox(
      std::string(what) + why + std::string(text::kCr) + std::string(text::kNothingChanged),
      std::string(text::kTitleOops), Buttons::Ok);
}

void MainForm::Cmdundoprev_Click() {
  frmUnname();
  // The history is offered beside the usual places, so a batch is found again without
  // knowing where the program keeps it.
  std::vector<std::string> places;
  if (!context_.historyDir.empty() && files_.isDirectory(context_.historyDir)) {
    places.push_back(context_.historyDir);
  }
  std::string chosen = dialogs_.fileDialog(DialogKind::Open, places);
  if (chosen.empty()) return;
  files_.setCurrentDir(state_.homepath);

  // The whole file is read and checked before anything is written, so a file that is not an
  // undo file leaves "undolist" and the batch directory as they were.
  std::vector<std::string> lines;
  try {
    auto undoFile = files_.openRead(chosen);
    std::string line;
    while (undoFile->next(line)) lines.push_back(std::move(line));
  } catch (const FileError& e) {
    tellUnsaved(text::kReadUndoFailed, e.what());
    return;
  }
  std::string problem;
  std::string dir;
  if (lines.empty()) {
    problem = "It is empty.";
  } else if (lines.front().empty()) {
    problem = "Its first line, which must name the directory of the batch, is empty.";
  } else if (dir = undoFileDir(chosen, lines.front()); !files_.isDirectory(dir)) {
    problem = "Its first line, " + lines.front() + ", is not an existing directory.";
  }
  if (!problem.empty()) {
    dialogs_.messageBox(std::string(text::kBadUndoFile) + chosen + std::string(text::kCr) + problem,
                        std::string(text::kTitleOops), Buttons::Ok);
    return;
  }

  closeStaleConfirmation();
  auto undolist = files_.openWrite(std::string(text::kUndolist));
  for (std::size_t i = 1; i < lines.size(); ++i) undolist->writeLine(lines[i]);
  undolist->close();
  state_.path = dir;
  view().setDirPath(state_.path);
  cmdUndo_Click();
}

}  // namespace quorbix
