// SPDX-License-Identifier: GPL-3.0-or-later
// The two secondary windows as the core sees them: loaded on first reference, with the load
// run to its end before the caller goes on, and unloaded again.
#pragma once

#include "forms/context.h"
#include "windowfactory.h"

namespace quorbix {

class Forms final : public SecondaryForms {
 public:
  Forms(WindowFactory& factory, Context& context) : factory_(factory), context_(context) {}

  // The confirmation window: the first reference loads it and runs its Form_Load.
  ShownamesForm& frmShownames();
  bool shownamesLoaded() const { return shownames_ != nullptr; }
  void showShownames();
  void unloadShownames() override;

  // The failure window: loaded (hidden) on first reference; it has no load of its own.
  UnnameForm& frmUnname() override;
  bool unnameLoaded() const { return unname_ != nullptr; }
  void showUnname() override;
  void unloadUnname() override;

 private:
  WindowFactory& factory_;
  Context& context_;
  ShownamesForm* shownames_ = nullptr;  // owned by its window
  UnnameForm* unname_ = nullptr;
};

}  // namespace quorbix
