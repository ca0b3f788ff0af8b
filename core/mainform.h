// The main window's procedures: load and unload, the Rename command with new-name
// generation and field checks, the sample preview, the three undo commands and ReadMe.
// The window itself (ui/) only wires its events here and implements MainView.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileops.h"
#include "mainstate.h"
#include "names.h"
#include "views.h"

namespace quorbix {

class ShownamesForm;
class UnnameForm;

class MainForm {
 public:
  MainForm(Windows& windows, FileOps& files);
  ~MainForm();
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  mainstate& state() { return state_; }
  Windows& windows() { return windows_; }
  FileOps& files() { return files_; }
  MainView& view() { return windows_.mainView(); }

  // Where the copy of "readme.txt" installed with the program lies.
  void setInstalledReadme(std::string path) { installedReadme_ = std::move(path); }

  // Events of the main window.
  void Form_Load();
  void Form_Unload();
  void cmdRename_Click();
  void showsample();  // txtName_Change and txtExt_Change
  void cmdUndo_Click();
  void cmdSaveUndo_Click();
  void Cmdundoprev_Click();
  void cmdHelp_Click();  // ReadMe of all three windows

  // The secondary windows, loaded on first reference: the load runs to its end before the
  // caller goes on.
  ShownamesForm& frmShownames();
  bool shownamesLoaded() const { return shownames_ != nullptr; }
  void unloadShownames();
  UnnameForm& frmUnname();
  bool unnameLoaded() const { return unname_ != nullptr; }
  void unloadUnname();

  // Procedures of the Rename command, public so tests can drive each step.
  void checkselection();
  void checktext(MainField box);
  void makelists();
  void listold();
  void makenewnames();
  void makerenlist();
  void showrenlist();

 private:
  struct Fields;  // the three fields, read once when the command starts
  void digits(int width, const Fields& fields, LineReader& oldnames, LineWriter& newnames);
  void digits0(const Fields& fields, LineReader& oldnames, LineWriter& newnames);
  void numberBatch(int width, const Fields& fields, LineReader& oldnames, LineWriter& newnames);
  void splitname(std::string_view oldName, const Fields& fields);
  void buildname(const Fields& fields, const NameParts& parts, std::string_view number,
                 NameTemplate::Pieces& pieces, LineWriter& newnames);
  // Closes a confirmation window still open on an earlier batch before its working files
  // are rewritten under it.
  void closeStaleConfirmation();

  Windows& windows_;
  FileOps& files_;
  mainstate state_;
  std::string installedReadme_;
  std::unique_ptr<ShownamesForm> shownames_;
  std::unique_ptr<UnnameForm> unname_;
  // A window unloaded from inside one of its own handlers is freed only after that handler.
  std::unique_ptr<ShownamesForm> retiredShownames_;
  std::unique_ptr<UnnameForm> retiredUnname_;
};

}  // namespace quorbix
