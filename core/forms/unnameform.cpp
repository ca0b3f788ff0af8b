// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/unnameform.h"

#include "forms/help.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

void UnnameForm::addItems(const std::vector<std::string>& items,
                          const std::vector<std::string>& reasons) {
  view_.addItems(items, reasons);
}

void UnnameForm::cmdSave_Click() {
  std::string chosen = context_.dialogs.fileDialog(DialogKind::Save, context_.main.dirPath());
  if (chosen.empty()) return;
  FileOps& files = context_.files;
  files.setCurrentDir(context_.state.homepath);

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
    context_.dialogs.messageBox(
        joined({text::kSaveListFailed, e.what(), text::kCr, text::kNothingChanged}),
        text::kTitleOops, Buttons::Ok);
    return;
  }
  context_.dialogs.messageBox(joined({text::kDataSavedTo, chosen}), text::kTitleSaved, Buttons::Ok);
}

void UnnameForm::cmdOk_Click() {
  context_.files.remove(text::kUnnameable);  // a missing file is passed over
  context_.forms.unloadUnname();
}

void UnnameForm::cmdHelp_Click() { runHelp(context_); }

void UnnameForm::closed() { context_.forms.unloadUnname(); }

}  // namespace quorbix
