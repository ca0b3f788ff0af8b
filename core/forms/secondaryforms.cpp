// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/secondaryforms.h"

namespace quorbix {

// ShownamesUses keeps references, with this object as the owner, so the state, files, dialogs,
// main window, readme and history directory passed here must outlive it.
SecondaryForms::SecondaryForms(WindowFactory& factory, mainstate& state, FileOps& files,
                               Dialogs& dialogs, MainView& main, ReadMe& readme,
                               const std::string& historyDir)
    : factory_(factory),
      shownamesUses_{state, files, dialogs, main, *this, readme, historyDir},
      unnameUses_{state.homepath, files, dialogs, main, *this, readme} {}

ShownamesForm& SecondaryForms::frmShownames() {
  if (shownames_ == nullptr) {
    const MadeWindow<ShownamesForm> made = factory_.makeShownames(shownamesUses_);
    shownamesWindow_ = &made.window;
    shownames_ = &made.form;
    // Both pointers are set before the load runs, so a reference to the form made during Form_Load
    // gets this same form instead of making a second window.
    shownames_->Form_Load();
  }
  return *shownames_;
}

void SecondaryForms::showShownames() {
  frmShownames();
  shownamesWindow_->showWindow();
}

void SecondaryForms::unloadShownames() {
  if (shownames_ == nullptr) return;
  // The account is cleared before the window is told to unload, so a nested call returns at the
  // null test and the next reference makes a fresh window.
  SecondaryWindow* window = shownamesWindow_;
  shownamesWindow_ = nullptr;
  shownames_ = nullptr;
  window->unloadWindow();
}

UnnameForm& SecondaryForms::frmUnname() {
  if (unname_ == nullptr) {
    const MadeWindow<UnnameForm> made = factory_.makeUnname(unnameUses_);
    unnameWindow_ = &made.window;
    unname_ = &made.form;
  }
  return *unname_;
}

void SecondaryForms::showUnname() {
  frmUnname();
  unnameWindow_->showWindow();
}

void SecondaryForms::showFailures(const std::vector<std::string>& items,
                                  const std::vector<std::string>& reasons) {
  // Filling the list loads the window if need be, so the items are in place before it is shown.
  frmUnname().view().addItems(items, reasons);
  showUnname();
}

void SecondaryForms::unloadUnname() {
  if (unname_ == nullptr) return;
  SecondaryWindow* window = unnameWindow_;
  unnameWindow_ = nullptr;
  unname_ = nullptr;
  window->unloadWindow();
}

}  // namespace quorbix
