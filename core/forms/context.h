// SPDX-License-Identifier: GPL-3.0-or-later
// What the procedures of the three windows share: the state record, the file operations,
// the modal dialogs, the main window's controls and the secondary windows. The main form
// owns all of it for the life of the program; the other forms get this, not the main form.
#pragma once

#include <string>

#include "dialogs.h"
#include "fileops.h"
#include "mainstate.h"
#include "views.h"

namespace quorbix {

class UnnameForm;

// The secondary windows as their forms use them: each unloads its own window, and the
// confirmation window hands the failures of its batch to the failure window and shows it.
class SecondaryForms {
 public:
  virtual ~SecondaryForms() = default;
  virtual void unloadShownames() = 0;
  // The failure window: loaded (hidden) on first reference.
  virtual UnnameForm& frmUnname() = 0;
  virtual void showUnname() = 0;
  virtual void unloadUnname() = 0;
};

struct Context {
  mainstate& state;
  FileOps& files;
  Dialogs& dialogs;
  MainView& main;
  SecondaryForms& forms;
  // The copy of "readme.txt" installed with the program.
  std::string installedReadme;
  // The folder of the undo history; empty keeps none.
  std::string historyDir;
};

}  // namespace quorbix
