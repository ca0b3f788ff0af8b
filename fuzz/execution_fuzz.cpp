// SPDX-License-Identifier: GPL-3.0-or-later
// A batch over a fuzzed "renlist" in a small batch directory, then Undo Previous of the undo
// file the batch left in the history, answered Yes, and OK. The batch renames only in its
// directory, never loses or replaces a file and never renames one twice; every rename it made
// has its undo line and every other line is a failure, as its outcome counts them and as the
// confirmation window foresaw them. Its undo restores the directory exactly as it was.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "batch/batch.h"
#include "batch/foresight.h"
#include "batchrun.h"
#include "forms/mainform.h"
#include "forms/shownamesform.h"
#include "headless.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "system/posixfileops.h"

using namespace quorbix;
using quorbix::fuzz::check;
using quorbix::test::splitLines;

namespace {

std::string inHome(std::string_view name) { return fuzz::scratch().home + "/" + std::string(name); }

// The scratch tree without what the home of the working files holds: every batch writes
// there, and keeps its history there too.
fuzz::Tree treeOutsideHome() {
  const fuzz::Scratch& scratch = fuzz::scratch();
  fuzz::Tree tree = fuzz::snapshotTree(scratch.batch);
  tree.merge(fuzz::snapshotTree(scratch.outside));
  tree[fuzz::inodeOf(scratch.root)] = fuzz::snapshot(scratch.root);
  return tree;
}

// The batch's failures are the entries foreseen to fail, in the order the batch runs (an
// ordinary batch: as listed), each for the reason foreseen.
void checkForeseen(const std::vector<std::string>& lines, const std::vector<Outcome>& foreseen,
                   const BatchOutcome& outcome) {
  check(foreseen.size() == lines.size(), "not one foreseen outcome per line");
  std::vector<std::pair<std::string, std::string>> expected, happened;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (foreseen[i]) expected.emplace_back(lines[i], failureReason(lines[i], foreseen[i]));
  }
  for (const BatchFailure& f : outcome.failures) happened.emplace_back(f.line, f.reason);
  if (expected != happened) {
    std::string diff = "the failures foreseen are not those that happened:";
    for (const auto& [line, reason] : expected) diff += " foreseen[" + line + ": " + reason + "]";
    for (const auto& [line, reason] : happened) diff += " happened[" + line + ": " + reason + "]";
    fuzz::fail(diff);
  }
}

// No rename starts from a name that an earlier rename of the same batch gave: that file has
// been renamed once already.
void checkRenamedOnce(const std::vector<std::string>& journal) {
  std::unordered_set<std::string> given;
  for (const std::string& line : journal) {
    auto pair = splitline(line);
    check(pair.has_value(), "journal line without \" > \": " + line);
    const std::string now(pair->oldName);  // an undo line: new name first
    const std::string was(pair->newName);
    // A line that keeps its name renamed nothing, so its name may be one the batch gave.
    check(now == was || given.count(was) == 0, "a file renamed twice in one batch: " + line);
    if (now != was) given.insert(now);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& tree = fuzz::scratch();
  tree.reset();
  const std::string renlist(reinterpret_cast<const char*>(data), size);
  fuzz::writeFile(inHome(text::kRenlist), renlist);
  const std::vector<std::string> lines = splitLines(renlist);
  const std::string dir = batchPath(tree.batch);
  const std::string history = inHome("history");

  const fuzz::Tree before = treeOutsideHome();
  const fuzz::Snapshot batchBefore = fuzz::snapshot(tree.batch);
  PosixFileOps files;
  BatchPlan plan = test::planOfRenlist(files, dir);
  plan.foreseen = foresee(plan.lines, takeSnapshot(dir, plan.lines));
  const std::vector<Outcome>& foreseen = plan.foreseen;

  BatchOutcome outcome;
  try {
    outcome = runBatch(files, plan, {tree.home, history});
  } catch (const FileError& e) {
    fuzz::fail(std::string("a batch on a sound disk ended: ") + e.what());
  }
  const fuzz::Snapshot batchAfter = fuzz::snapshot(tree.batch);
  const std::vector<std::string> journal = splitLines(fuzz::readFile(inHome(text::kUndolist)));

  check(!outcome.stopped, "a batch stopped that nobody asked to stop");
  fuzz::Tree after = treeOutsideHome();
  check(after.size() == before.size(), "a directory appeared or went in the scratch tree");
  for (const auto& [ino, snap] : before) {
    if (ino == fuzz::inodeOf(tree.batch)) continue;
    check(after.count(ino) != 0 && after.at(ino) == snap,
          "a directory outside the batch directory changed");
  }
  check(fuzz::contents(batchAfter) == fuzz::contents(batchBefore),
        "the batch directory does not hold every file it held, each once");
  const std::string why = fuzz::replayJournal(batchBefore, journal, batchAfter);
  check(why.empty(), why);
  checkRenamedOnce(journal);

  std::vector<std::string> failed;
  for (const BatchFailure& f : outcome.failures) {
    check(f.recorded, "a failure was not appended to \"unnameable\" on a sound disk");
    failed.push_back(f.line);
  }
  check(outcome.done == static_cast<long>(journal.size()),
        "the renames counted are not the lines of \"undolist\"");
  check(outcome.failed == static_cast<long>(failed.size()),
        "the failures counted are not the failures listed");
  fuzz::checkAccounting(lines, failed, journal);
  const std::string unnameable = inHome(text::kUnnameable);
  check(failed.empty() ? !std::filesystem::exists(unnameable)
                       : splitLines(fuzz::readFile(unnameable)) == failed,
        "\"unnameable\" does not hold the failures of the batch");
  checkForeseen(lines, foreseen, outcome);

  // The history keeps the batch as an undo file: its directory, then the journal.
  check(outcome.historyProblem.empty(),
        "the history did not take the batch: " + outcome.historyProblem);
  if (outcome.done == 0) {
    check(outcome.historyFile.empty() &&
              (!std::filesystem::exists(history) || std::filesystem::is_empty(history)),
          "a batch that renamed nothing left an undo file in the history");
    return 0;
  }
  const std::string undoFile = dir + "\r\n" + fuzz::readFile(inHome(text::kUndolist));
  check(!outcome.historyFile.empty() && fuzz::readFile(outcome.historyFile) == undoFile,
        "the history's undo file is not the directory line and the journal");

  // Undo Previous of that file, as a user finds the batch again in the history. The undo
  // keeps no history of its own, so that its checks may take the home as it is now.
  test::Session session({.files = &files, .home = tree.home});
  fuzz::FakeWindows& windows = session.windows;
  MainForm& core = session.core;
  windows.dialogAnswers.push_back(outcome.historyFile);
  core.Cmdundoprev_Click();
  check(core.state().path == dir, "Undo Previous did not take the batch directory");
  check(core.forms().shownamesLoaded() && windows.shownamesShown,
        "no confirmation window for the undo");
  check(windows.shownames->entries.size() == journal.size(),
        "the confirmation list does not show one entry per undo line");
  check(std::all_of(windows.shownames->problems.begin(), windows.shownames->problems.end(),
                    [](const std::string& p) { return p.empty(); }),
        "an entry of the undo of the last batch is marked");
  fuzz::okAndCheck(session, tree.batch);
  check(windows.unname == nullptr || windows.unname->items.empty(),
        "the undo of the last batch failed somewhere");
  check(treeOutsideHome() == before, "the undo did not restore the batch directory");
  check(!windows.undoButtonsVisible, "an undo batch offers undo");
  core.Form_Unload();
  return 0;
}
