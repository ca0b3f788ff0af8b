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

class Forms;

struct Context {
  mainstate& state;
  FileOps& files;
  Dialogs& dialogs;
  MainView& main;
  Forms& forms;
  // The copy of "readme.txt" installed with the program.
  std::string installedReadme;
  // The folder of the undo history; empty keeps none.
  std::string historyDir;
};

}  // namespace quorbix
