// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/mainform.h"

#include <algorithm>

#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

MainForm::MainForm(MainView& view, WindowFactory& windows, Dialogs& dialogs, FileOps& files)
    : view_(view),
      dialogs_(dialogs),
      files_(files),
      readme_(files_, dialogs_, state_),
      forms_(windows, state_, files_, dialogs_, view_, readme_, historyDir_) {}

void MainForm::Form_Load() {
  state_.homepath = files_.currentDir();
  view().setDigits(text::kStartDigits);
  view().setSampleCaption(text::kStartSample);
}

void MainForm::Form_Unload() {
  // Missing files, or files that cannot be deleted, are passed over: closing never fails.
  // "unnameable" stays: only the failure window's OK deletes it.
  for (std::string_view name : text::kWorkingFiles) {
    if (name != text::kUnnameable) files_.remove(name);
  }
}

void MainForm::showsample() {
  view().setSampleCaption(sampleText(view().fieldText(MainField::Name),
                                     view().fieldText(MainField::Digits),
                                     view().fieldText(MainField::Extension)));
}

void MainForm::cmdHelp_Click() { readme_.open(); }

}  // namespace quorbix
