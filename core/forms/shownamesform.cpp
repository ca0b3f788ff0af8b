// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/shownamesform.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <system_error>
#include <vector>

#include "batch/batch.h"
#include "batch/foresight.h"
#include "batch/stop.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "system/dirlist.h"

namespace quorbix {

void ShownamesForm::Form_Load() {
  const mainstate& state = uses_.state;
  // An undo takes back the batch that "undolist" describes, in the folder where that batch
  // ran, whatever folder a Rename command has chosen since.
  plan_.kind = state.undo ? BatchKind::kUndo : BatchKind::kOrdinary;
  plan_.dir = state.undo ? state.undoDir : state.path;
  if (plan_.kind == BatchKind::kUndo) {
    // An undo shows the file count of the last Rename command in the plain form and its
    // folder whole: each caption is written once, as the undo's.
    path = lowerAscii(plan_.dir);
    view_.setCaption(ShownamesLabel::Directory, plan_.dir);
    view_.setCaption(ShownamesLabel::Count, plainNumber(state.selected));
  } else {
    showpath();
    view_.setCaption(ShownamesLabel::Count, spacedNumber(state.selected));
  }
  listRenlist();
}

void ShownamesForm::showpath() {
  path = lowerAscii(plan_.dir);
  view_.setCaption(ShownamesLabel::Directory, showpathCaption(plan_.dir));
}

std::size_t ShownamesForm::listRenlist() {
  plan_.lines.clear();
  {
    auto renlist = uses_.files.openRead(text::kRenlist);
    std::string line;
    while (renlist->next(line)) plan_.lines.push_back(std::move(line));
  }
  listConfirmation(view_, plan_, true, uses_.state.unendedLine);
  return plan_.lines.size();
}

void listConfirmation(ShownamesView& view, BatchPlan& plan, bool mark, std::string_view unended) {
  const std::vector<std::string>& lines = plan.lines;
  // Each entry that would fail if OK were pressed now is marked: the batch is walked in the
  // order it will run against one snapshot of the directory. Listing a large directory and
  // walking the batch take about as long as filling the list, and share nothing with it but
  // the lines, which neither changes: they run beside the sort and the fill, and the marks
  // follow before the window is shown.
  struct Foresight {
    NameCase names;
    std::vector<Outcome> outcomes;
  };
  std::future<Foresight> foreseen;
  if (mark) {
    auto replay = [&lines, dir = plan.dir, kind = plan.kind] {
      const DirSnapshot snapshot = takeSnapshot(dir, lines);
      return Foresight{snapshot.nameCase(), foresee(lines, snapshot, kind)};
    };
    try {
      foreseen = std::async(std::launch::async, replay);
    } catch (const std::system_error&) {
      foreseen = std::async(std::launch::deferred, replay);  // no thread to be had: in turn
    }
  }
  std::vector<std::string> texts(lines.size());
  std::vector<std::string_view> views(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    texts[i].reserve(text::kRenamePrefix.size() + lines[i].size());
    texts[i].append(text::kRenamePrefix).append(lines[i]);
    views[i] = texts[i];
  }
  const std::vector<std::size_t> order = orderNoCase(views);
  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  for (std::size_t i : order) sorted.push_back(std::move(texts[i]));
  view.showEntries(std::move(sorted));
  if (!foreseen.valid()) return;

  Foresight found = foreseen.get();
  plan.names = found.names;
  plan.foreseen = std::move(found.outcomes);
  std::vector<EntryProblem> problems;
  for (std::size_t row = 0; row < order.size(); ++row) {
    const std::size_t i = order[row];
    if (const Outcome& outcome = plan.foreseen[i]) {
      problems.push_back({static_cast<int>(row), failureReason(lines[i], outcome)});
    } else if (!unended.empty() && lines[i] == unended) {
      problems.push_back({static_cast<int>(row), std::string(text::kReasonMaybeCutOff)});
    }
  }
  if (!problems.empty()) view.markEntries(problems);
}

void ShownamesForm::cmdRemove_Click() {
  int n = view_.entryCount();
  std::vector<bool> remove(static_cast<std::size_t>(n), false);
  for (int row : view_.selectedRows()) {
    if (row >= 0 && row < n) remove[static_cast<std::size_t>(row)] = true;
  }
  {
    auto renlist = uses_.files.openWrite(text::kRenlist);
    for (int i = 0; i < n; ++i) {
      if (remove[static_cast<std::size_t>(i)]) continue;
      std::string entry = view_.entryText(i);
      renlist->writeLine(
          std::string_view(entry).substr(std::min(entry.size(), text::kRenamePrefix.size())));
    }
    renlist->close();
  }
  std::size_t count = listRenlist();
  view_.setCaption(
      ShownamesLabel::Heading,
      joined({text::kSelected, spacedNumber(static_cast<long>(count)), text::kFilesIn, path}));
}

void ShownamesForm::cmdCancel_Click() { uses_.owner.unloadShownames(); }

void ShownamesForm::cmdHelp_Click() { uses_.readme.open(); }

void ShownamesForm::cmdOk_Click() {
  mainstate& state = uses_.state;
  FileOps& files = uses_.files;
  const BatchPlaces places{state.homepath, uses_.historyDir};
  BatchProgress progress(static_cast<long>(plan_.lines.size()));
  BatchOutcome outcome;
  // The batch may run beside the windows, which stay alive while it does; what it throws is
  // thrown again here, after it has ended, where the windows' guard reports it.
  std::exception_ptr failure;
  runner_.run(
      [&] {
        try {
          outcome = runBatch(files, plan_, places, progress);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      progress);
  if (failure) std::rethrow_exception(failure);
  // "undolist" now describes this batch, in this window's directory.
  state.undoDir = plan_.dir;
  // Ended by the system, before the batch was through or during its last rename: the program
  // closes next, and nothing is left to show.
  if (outcome.stopped || stopRequested()) {
    uses_.owner.unloadShownames();
    return;
  }

  uses_.main.refreshFiles();

  if (!outcome.failures.empty()) {
    // The lines earlier batches (or runs) left in "unnameable" are listed again first, as they
    // stand in the file, without a reason; this batch's failures follow as its outcome has
    // them, each with its reason, those the file could not take too. The file's last lines are
    // this batch's own, appended as they failed.
    const auto recorded =
        static_cast<std::size_t>(std::count_if(outcome.failures.begin(), outcome.failures.end(),
                                               [](const BatchFailure& f) { return f.recorded; }));
    const bool allRecorded = recorded == outcome.failures.size();
    std::vector<std::string> items;
    if (allRecorded || files.exists(text::kUnnameable)) {
      auto lines = files.openRead(text::kUnnameable);
      std::string line;
      while (lines->next(line)) items.push_back(line);
    }
    items.resize(items.size() - std::min(recorded, items.size()));
    std::vector<std::string> reasons(items.size());
    for (const BatchFailure& f : outcome.failures) {
      items.push_back(f.line);
      reasons.push_back(f.reason);
    }
    files.setCurrentDir(state.homepath);
    uses_.owner.showFailures(items, reasons);
    if (!allRecorded) {
      uses_.dialogs.messageBox(
          joined({text::kUnrecordedFailures, state.homepath, text::kPathReason,
                  std::strerror(outcome.unrecordedErrno), text::kCr, text::kUnrecordedHint}),
          text::kTitleOops, Buttons::Ok);
    }
  }
  if (!outcome.historyProblem.empty()) {
    uses_.dialogs.messageBox(joined({text::kHistoryNotKept, outcome.historyProblem, text::kCr,
                                     text::kHistoryNotKeptHint}),
                             text::kTitleOops, Buttons::Ok);
  }

  state.unendedLine.clear();
  // The entries a stop left untried are no renames that failed: a batch stopped early on the
  // wrong folder still offers its UNDO.
  if (plan_.kind == BatchKind::kOrdinary && outcome.failed < outcome.done) {
    uses_.main.setUndoButtonsVisible(true);
  }
  uses_.owner.unloadShownames();
}

}  // namespace quorbix
