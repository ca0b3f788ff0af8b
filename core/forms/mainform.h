// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's procedures: load and unload, the Rename command with new-name
// generation and field checks, the sample preview, the three undo commands and ReadMe.
// Their bodies live in mainform.cpp (load, unload, sample, help), renamecommand.cpp,
// numbering.cpp (new-name generation) and undocommands.cpp. The window itself (ui/) only
// wires its events here and implements MainView.
#pragma once

#include <string>

#include "dialogs.h"
#include "fileops.h"
#include "forms/help.h"
#include "forms/secondaryforms.h"
#include "forms/windowfactory.h"
#include "mainstate.h"
#include "rules/names.h"
#include "rules/undofile.h"
#include "views.h"

namespace quorbix {

class MainForm {
 public:
  MainForm(MainView& view, WindowFactory& windows, Dialogs& dialogs, FileOps& files);
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  mainstate& state() { return state_; }
  MainView& view() { return view_; }
  // The confirmation and failure windows, loaded on first reference.
  SecondaryForms& forms() { return forms_; }

  // The directory the next batch works in, ending in "/". The Rename command and Undo
  // Previous set it; so may a caller that runs a batch without either.
  void setBatchDir(std::string dir) { state_.path = std::move(dir); }
  // The directory of the batch that "undolist" describes. A batch carried out and Undo
  // Previous set it; so may a caller that writes "undolist" without either.
  void setUndoDir(std::string dir) { state_.undoDir = std::move(dir); }

  // Where the copy of "readme.txt" installed with the program lies.
  void setInstalledReadme(std::string path) { readme_.setInstalledCopy(std::move(path)); }
  // Where every executed batch leaves its undo file; empty keeps no history.
  void setHistoryDir(std::string dir) { historyDir_ = std::move(dir); }

  // Events of the main window.
  void Form_Load();
  void Form_Unload();
  void cmdRename_Click();
  void showsample();  // txtName_Change and txtExt_Change
  void cmdUndo_Click();
  void cmdSaveUndo_Click();
  void Cmdundoprev_Click();
  // At start: when the undo history holds a batch that never ended and no running window
  // holds, asks once whether to take the newest such batch back, and on Yes opens the
  // confirmation window with its undo as Undo Previous does. Either way it is not offered
  // again.
  void offerInterruptedBatch();
  void cmdHelp_Click();  // ReadMe of all three windows

  // Procedures of the Rename command, public so tests can drive each step. Those that can
  // refuse have told the user when they return false, and the command stops there.
  bool checkselection();
  bool checktext(MainField box);
  bool makelists();
  void listold();
  bool makenewnames();
  void makerenlist();
  void showrenlist();

 private:
  struct Fields;  // the three fields, read once when the command starts
  void digits(int width, const Fields& fields, LineReader& oldnames, LineWriter& newnames);
  bool digits0(const Fields& fields, LineReader& oldnames, LineWriter& newnames);
  void numberBatch(int width, const Fields& fields, LineReader& oldnames, LineWriter& newnames);
  void buildname(const Fields& fields, const NameParts& parts, const std::string& number,
                 std::string& name, LineWriter& newnames);
  // UNDO after its question: the undo of "undolist" into the confirmation window.
  void confirmUndo();
  // Makes the checked undo file `undo` of a batch in `dir` the batch that "undolist" describes.
  void takeUndoFile(const UndoFile& undo, const std::string& dir);
  // Tells the user that a file they chose could not be written or read: `what` and `why`.
  void tellUnsaved(std::string_view what, std::string_view why);

  MainView& view_;
  Dialogs& dialogs_;
  FileOps& files_;
  mainstate state_;
  std::string historyDir_;
  ReadMe readme_;
  SecondaryForms forms_;
};

}  // namespace quorbix
