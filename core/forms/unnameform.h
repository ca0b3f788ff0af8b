// SPDX-License-Identifier: GPL-3.0-or-later
// The failure window's procedures: Save list, OK (which deletes "unnameable") and ReadMe.
#pragma once

#include <string>
#include <vector>

#include "dialogs.h"
#include "fileops.h"
#include "forms/help.h"
#include "views.h"

namespace quorbix {

// What the failure window asks of the owner of the windows' lives.
class UnnameOwner {
 public:
  virtual void unloadUnname() = 0;

 protected:
  ~UnnameOwner() = default;
};

// What the failure window's procedures use besides their window.
struct UnnameUses {
  const std::string& homepath;  // the home of "unnameable"
  FileOps& files;
  Dialogs& dialogs;
  MainView& main;  // Save list's dialog starts in the folder the directory list shows
  UnnameOwner& owner;
  ReadMe& readme;
};

class UnnameForm {
 public:
  // Made by the window it belongs to, with that window as its view.
  UnnameForm(const UnnameUses& uses, UnnameView& view) : uses_(uses), view_(view) {}
  UnnameForm(const UnnameForm&) = delete;
  UnnameForm& operator=(const UnnameForm&) = delete;
  UnnameView& view() { return view_; }

  void cmdSave_Click();
  void cmdOk_Click();
  void cmdHelp_Click();
  void closed();  // the close box: "unnameable" stays

 private:
  const UnnameUses uses_;
  UnnameView& view_;
};

}  // namespace quorbix
