// SPDX-License-Identifier: GPL-3.0-or-later
// The shared file dialog cdgSave: Qt's Save dialog for Save list and Save Undo, its Open dialog
// for Undo Previous. Each use opens in the folder the use before was left in, until the
// dialog is told to forget it.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "dialogs.h"

class QWidget;

namespace quorbix::ui {

class FileDialog {
 public:
  // Shows the dialog over `over` and returns the chosen full path as bytes, empty when the
  // user cancelled. The first use opens in `startDir`; later uses open in the folder last
  // browsed. A folder that has gone, or whose name Qt cannot show, gives way to its nearest
  // parent that Qt can show, or to the user's home. `places` join the side bar's usual places
  // for this use only.
  std::string choose(QWidget* over, DialogKind kind, const std::string& startDir,
                     const std::vector<std::string>& places = {});
  // The next use opens in its `startDir` again, as the first one did.
  void forgetFolder() { lastDir_.clear(); }

 private:
  // The folder the dialog was last left in; empty before its first use.
  QString lastDir_;
};

}  // namespace quorbix::ui
