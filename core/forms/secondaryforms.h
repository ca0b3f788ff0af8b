// SPDX-License-Identifier: GPL-3.0-or-later
// The lives of the confirmation and failure windows, and the one account of which of them is
// loaded. A window is loaded when it is first referenced (a request to show it, or the items a
// batch adds to its list), and its load runs to its end before the request goes on: the
// confirmation window reads "renlist" in its load, which the UNDO command relies on.
#pragma once

#include <string>
#include <vector>

#include "dialogs.h"
#include "fileops.h"
#include "forms/help.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"
#include "forms/windowfactory.h"
#include "mainstate.h"
#include "views.h"

namespace quorbix {

class SecondaryForms final : public ShownamesOwner, public UnnameOwner {
 public:
  // The windows are made by `factory`; their forms get these and nothing else.
  SecondaryForms(WindowFactory& factory, mainstate& state, FileOps& files, Dialogs& dialogs,
                 MainView& main, ReadMe& readme, const std::string& historyDir);
  SecondaryForms(const SecondaryForms&) = delete;
  SecondaryForms& operator=(const SecondaryForms&) = delete;

  // The confirmation window: the first reference loads it and runs its Form_Load.
  ShownamesForm& frmShownames();
  bool shownamesLoaded() const { return shownames_ != nullptr; }
  void showShownames();
  void unloadShownames() override;

  // The failure window: loaded (hidden) on first reference; it has no load of its own.
  UnnameForm& frmUnname();
  bool unnameLoaded() const { return unname_ != nullptr; }
  void showUnname();
  void showFailures(const std::vector<std::string>& items,
                    const std::vector<std::string>& reasons) override;
  void unloadUnname() override;

  // What each window's form is made with, for a window made outside this account.
  const ShownamesUses& shownamesUses() const { return shownamesUses_; }
  const UnnameUses& unnameUses() const { return unnameUses_; }

 private:
  WindowFactory& factory_;
  const ShownamesUses shownamesUses_;
  const UnnameUses unnameUses_;
  // Each loaded window and its form, owned by the toolkit; null while not loaded.
  SecondaryWindow* shownamesWindow_ = nullptr;
  ShownamesForm* shownames_ = nullptr;
  SecondaryWindow* unnameWindow_ = nullptr;
  UnnameForm* unname_ = nullptr;
};

}  // namespace quorbix
