// SPDX-License-Identifier: GPL-3.0-or-later
// The OK command over a fuzzed "renlist" in a small batch directory, then UNDO and OK again:
// no file outside the batch directory is renamed or changed, no file is lost or replaced,
// every rename has its undo line and every line is either renamed or listed as a failure.
#include <string>
#include <vector>

#include "headless.h"
#include "linereader.h"
#include "mainform.h"
#include "names.h"
#include "posixfileops.h"
#include "shownamesform.h"
#include "texts.h"

using namespace quorbix;
using quorbix::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& tree = fuzz::scratch();
  tree.reset();
  const std::string renlist(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile(tree.home + "/" + std::string(text::kRenlist), renlist);

  fuzz::FakeWindows windows;
  windows.dir = tree.batch;
  PosixFileOps files;
  MainForm core(windows, windows, windows, files);
  core.Form_Load();
  core.state().path = batchPath(tree.batch);

  core.frmShownames();
  check(windows.shownames->entries.size() == splitLines(renlist).size(),
        "the confirmation list does not show one entry per line");
  const auto journal = fuzz::okAndCheck(core, windows, tree.batch);
  const std::size_t failures = windows.unname != nullptr ? windows.unname->items.size() : 0;
  check(windows.undoButtonsVisible == (failures < journal.size()), "undo buttons offered wrongly");

  // UNDO of that batch, confirmed: an undo batch under the same rules.
  core.cmdUndo_Click();
  check(core.state().undo == static_cast<int>(Answer::Yes), "the UNDO question was not asked");
  check(!windows.undoButtonsVisible, "UNDO answered Yes leaves the undo buttons");
  fuzz::okAndCheck(core, windows, tree.batch);
  check(!windows.undoButtonsVisible, "an undo batch offers undo");
  core.Form_Unload();
  return 0;
}
