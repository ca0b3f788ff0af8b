// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation window's procedures: its load, Remove from list, CANCEL, and OK, which is
// the rename execution with its undo journal and failure list.
#pragma once

#include <string>
#include <vector>

#include "batch/batchplan.h"
#include "batch/batchprogress.h"
#include "dialogs.h"
#include "fileops.h"
#include "forms/help.h"
#include "mainstate.h"
#include "views.h"

namespace quorbix {

// What the confirmation window asks of the owner of the windows' lives.
class ShownamesOwner {
 public:
  virtual void unloadShownames() = 0;
  // The failure window, loaded on first reference, lists these items below those it shows,
  // each with its reason (`reasons` as many, empty where not known), and is shown.
  virtual void showFailures(const std::vector<std::string>& items,
                            const std::vector<std::string>& reasons) = 0;

 protected:
  ~ShownamesOwner() = default;
};

// What the confirmation window's procedures use besides their window.
struct ShownamesUses {
  mainstate& state;
  FileOps& files;
  Dialogs& dialogs;  // the messages that follow a batch
  MainView& main;    // the file list read again after a batch, and UNDO offered
  ShownamesOwner& owner;
  ReadMe& readme;
  const std::string& historyDir;  // where a batch leaves its undo file; empty keeps none
};

class ShownamesForm {
 public:
  // Made by the window it belongs to, with that window as its view and as the runner of its
  // batch.
  ShownamesForm(const ShownamesUses& uses, ShownamesView& view, BatchRunner& runner)
      : uses_(uses), view_(view), runner_(runner) {}
  ShownamesForm(const ShownamesForm&) = delete;
  ShownamesForm& operator=(const ShownamesForm&) = delete;
  ShownamesView& view() { return view_; }

  void Form_Load();
  void showpath();
  void cmdRemove_Click();
  void cmdCancel_Click();  // also the close box and Escape
  void cmdHelp_Click();
  void cmdOk_Click();

  // The batch this window was loaded with, which OK carries out.
  const BatchPlan& plan() const { return plan_; }

  // Lower-cased batch directory, shown and used for the count sentence.
  std::string path;

 private:
  // Reads "renlist" into the plan and into List1, sorted as the list shows it; returns the
  // entry count.
  std::size_t listRenlist();

  // The directory as chosen (the renames are made there, so a directory with capitals works
  // where letter case matters), the kind and the entries, fixed when the window loads.
  BatchPlan plan_;
  const ShownamesUses uses_;
  ShownamesView& view_;
  BatchRunner& runner_;
};

// Lists the entries of `plan` in the confirmation list `view`, sorted as the list shows them.
// With `mark`, each entry whose rename would fail in the plan's directory now is marked, and
// so is an entry whose line is `unended` (a last line of an undo file that may be cut off),
// unless `unended` is empty; the plan then learns how its directory compares names and what
// was foreseen. Without, nothing is looked at and the plan keeps what it knew.
void listConfirmation(ShownamesView& view, BatchPlan& plan, bool mark,
                      std::string_view unended = {});

}  // namespace quorbix
