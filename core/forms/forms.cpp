// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/forms.h"

#include "forms/shownamesform.h"
#include "forms/unnameform.h"

namespace quorbix {

// Creates each secondary window through the factory on first reference and keeps a bare pointer to
// it, which serves as the loaded flag for later calls.
ShownamesForm& Forms::frmShownames() {
  if (shownames_ == nullptr) {
    shownames_ = &factory_.createShownames(context_);
    shownames_->Form_Load();
  }
  return *shownames_;
}

void Forms::showShownames() {
  frmShownames();
  factory_.showShownames();
}

void Forms::unloadShownames() {
  if (shownames_ == nullptr) return;
  // Cleared before the close, so an unload called again during it returns at once.
  shownames_ = nullptr;
  factory_.closeShownames();
}

UnnameForm& Forms::frmUnname() {
  if (unname_ == nullptr) unname_ = &factory_.createUnname(context_);
  return *unname_;
}

void Forms::showUnname() {
  frmUnname();
  factory_.showUnname();
}

void Forms::unloadUnname() {
  if (unname_ == nullptr) return;
  unname_ = nullptr;
  factory_.closeUnname();
}

}  // namespace quorbix
