// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/unnameform.h"

#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

void UnnameForm::cmdSave_Click() {
  std::string chosen = uses_.dialogs.fileDialog(DialogKind::Save, uses_.main.dirPath());
  if (chosen.empty()) return;
  FileOps& files = uses_.files;
  files.setCurrentDir(uses_.homepath);

  // Read whole before the chosen file is opened, so choosing "unnameable" itself as the
  // target cannot empty it.
  std::vector<std::string> lines;
  {
    auto unnameable = files.openRead(text::kUnnameable);
    std::string line;
    while (unnameable->next(line)) lines.push_back(std::move(line));
  }
  // The list's file is the user's choice: a failure to write it is told, and the program goes
  // on with "unnameable" and the window as they were. It is written whole or not at all, so
  // a full disk leaves a file of that name as it was.
  try {
    files.writeWholeFile(chosen, lines);
  } catch (const FileError& e) {
    uses_.dialogs.messageBox(
        joined({text::kSaveListFailed, e.what(), text::kCr, text::kNothingChanged}),
        text::kTitleOops, Buttons::Ok);
    return;
  }
  uses_.dialogs.messageBox(joined({text::kDataSavedTo, chosen}), text::kTitleSaved, Buttons::Ok);
}

void UnnameForm::cmdOk_Click() {
  uses_.files.remove(text::kUnnameable);  // a missing file is passed over
  uses_.owner.unloadUnname();
}

void UnnameForm::cmdHelp_Click() { uses_.readme.open(); }

void UnnameForm::closed() { uses_.owner.unloadUnname(); }

}  // namespace quorbix
