// The confirmation window's procedures: its load, Remove from list, CANCEL, and OK, which is
// the rename execution with its undo journal and failure list.
#pragma once

#include <string>
#include <vector>

#include "views.h"

namespace quorbix {

class MainForm;

class ShownamesForm {
 public:
  explicit ShownamesForm(MainForm& main);
  // The window's view is attached by the main form right after the window is created.
  void attach(ShownamesView& view) { view_ = &view; }
  ShownamesView& view() { return *view_; }

  void Form_Load();
  void showpath();
  void cmdRemove_Click();
  void cmdCancel_Click();  // also the close box and Escape
  void cmdHelp_Click();
  void cmdOk_Click();

  // Sets oldname and newname from a line; false when the line holds no " > ".
  bool splitline(const std::string& line);

  // Lower-cased batch directory, shown and used for the count sentence.
  std::string path;
  // The batch directory as chosen: the renames are made here, so a directory with capitals
  // works where letter case matters.
  std::string batchdir;
  std::string oldname;
  std::string newname;

 private:
  // Reads "renlist" into List1, sorted as the list shows it; returns the entry count.
  std::size_t listRenlist();

  MainForm& main_;
  ShownamesView* view_ = nullptr;
};

}  // namespace quorbix
