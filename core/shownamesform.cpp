// SPDX-License-Identifier: GPL-3.0-or-later
#include "shownamesform.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <vector>

#include "batch.h"
#include "dirlist.h"
#include "foresight.h"
#include "help.h"
#include "names.h"
#include "texts.h"
#include "unnameform.h"

namespace quorbix {

// showpath() has to run first: it sets `batchdir`, which listRenlist() hands on as the directory
// to replay the batch against.
void ShownamesForm::Form_Load() {
  showpath();
  view_.setCaption(ShownamesLabel::Count, spacedNumber(context_.state.selected));
  listRenlist();
}

void ShownamesForm::showpath() {
  const std::string& chosen = context_.state.path;
  // The lower-case copy is only for captions. `batchdir` keeps the case as chosen, since on a
  // case-sensitive file system the lowered path could name another directory.
  path = lowerAscii(chosen);
  batchdir = chosen;
  view_.setCaption(ShownamesLabel::Directory, showpathCaption(chosen));
}

// Reads "renlist" afresh each time, so the list shows what the file holds now; the count returned
// is of its lines, which cmdRemove_Click() puts in the heading.
std::size_t ShownamesForm::listRenlist() {
  std::vector<std::string> lines;
  {
    auto renlist = context_.files.openRead(text::kRenlist);
    std::string line;
    while (renlist->next(line)) lines.push_back(std::move(line));
  }
  listConfirmation(view_, lines, &batchdir, context_.state.unendedLine);
  return lines.size();
}

// With a null `markDir` the list is filled and nothing is marked, not even the line equal to
// `unended`.
void listConfirmation(ShownamesView& view, const std::vector<std::string>& lines,
                      const std::string* markDir, std::string_view unended) {
  // Each entry that would fail if OK were pressed now is marked: the batch is replayed in
  // the order of "renlist" (not the order shown) against one snapshot of the directory.
  // Listing a large directory and replaying the batch take about as long as filling the
  // list, and share nothing with it but the lines, which neither changes: they run beside
  // the sort and the fill, and the marks follow before the window is shown.
  std::future<std::vector<Foreseen>> foreseen;
  if (markDir != nullptr) {
    // The replay holds `lines` by reference and `markDir` by pointer, on another thread. The
    // future from std::async waits for that thread when destroyed, so both outlive it even if an
    // exception leaves this function early.
    auto replay = [&lines, markDir] { return foresee(lines, takeSnapshot(*markDir, lines)); };
    try {
      foreseen = std::async(std::launch::async, replay);
    } catch (const std::system_error&) {
      foreseen = std::async(std::launch::deferred, replay);  // no thread to be had: in turn
    }
  }
  std::vector<std::string> texts(lines.size());
  // The views point into `texts`, so no text may be moved or changed until the order is worked
  // out.
  std::vector<std::string_view> views(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    texts[i].reserve(text::kRenamePrefix.size() + lines[i].size());
    texts[i].append(text::kRenamePrefix).append(lines[i]);
    views[i] = texts[i];
  }
  // order[row] is the index in `lines` of the entry shown at that row: {1, 0} shows lines[1] on
  // top. The outcomes are indexed like `lines`, so this also leads from a row to its outcome.
  const std::vector<std::size_t> order = orderNoCase(views);
  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  for (std::size_t i : order) sorted.push_back(std::move(texts[i]));
  view.showEntries(std::move(sorted));
  if (!foreseen.valid()) return;

  // Waits for the replay, or runs it here if it was deferred; an exception thrown in it comes out
  // at this call.
  const std::vector<Foreseen> outcomes = foreseen.get();
  std::vector<EntryProblem> problems;
  for (std::size_t row = 0; row < order.size(); ++row) {
    const std::size_t i = order[row];
    if (outcomes[i].code == 0) {
      // A line that may be cut off gets this mark only when no failure is foreseen for it; a
      // foreseen failure gives its own reason instead.
      if (!unended.empty() && lines[i] == unended) {
        problems.push_back({static_cast<int>(row), failureReason(lines[i], kMaybeCutOff)});
      }
      continue;
    }
    problems.push_back(
        {static_cast<int>(row), failureReason(lines[i], outcomes[i].code,
                                              outcomes[i].earlierEntry >= 0, outcomes[i].why)});
  }
  if (!problems.empty()) view.markEntries(problems);
}

// Rebuilds "renlist" from the rows that stay, then lists it again from the file. The entries are
// written in the order shown, so from then on the file, and the replay that follows it, have the
// sorted order. With no row selected, all entries are written back.
void ShownamesForm::cmdRemove_Click() {
  int n = view_.entryCount();
  std::vector<bool> remove(static_cast<std::size_t>(n), false);
  for (int row : view_.selectedRows()) {
    if (row >= 0 && row < n) remove[static_cast<std::size_t>(row)] = true;
  }
  {
    auto renlist = context_.files.openWrite(text::kRenlist);
    for (int i = 0; i < n; ++i) {
      if (remove[static_cast<std::size_t>(i)]) continue;
      std::string entry = view_.entryText(i);
      // The prefix was added for display only and must not reach the file. The min() keeps
      // substr() from throwing on an entry shorter than the prefix.
      renlist->writeLine(
          std::string_view(entry).substr(std::min(entry.size(), text::kRenamePrefix.size())));
    }
    // Closed before listRenlist() opens the same file for reading.
    renlist->close();
  }
  std::size_t count = listRenlist();
  view_.setCaption(
      ShownamesLabel::Heading,
      joined({text::kSelected, spacedNumber(static_cast<long>(count)), text::kFilesIn, path}));
}

void ShownamesForm::cmdCancel_Click() { context_.forms.unloadShownames(); }

void ShownamesForm::cmdHelp_Click() { runHelp(context_); }

// On a line that cannot be split, `oldname` and `newname` keep their former values.
bool ShownamesForm::splitline(const std::string& line) {
  auto pair = splitLine(line);
  if (!pair) return false;
  oldname = pair->oldName;
  newname = pair->newName;
  return true;
}

// Runs the batch, then reports in turn: the failure window, a message for failures that could not
// be recorded, and one for a history that was not kept. The window is unloaded last on every path
// that returns, and nothing of it is used afterwards.
void ShownamesForm::cmdOk_Click() {
  mainstate& state = context_.state;
  FileOps& files = context_.files;
  const BatchOutcome outcome = runBatch(files, {batchdir, state.homepath, context_.historyDir});
  // Ended by the system: the program closes next, and nothing is left to show.
  if (outcome.stopped) {
    context_.forms.unloadShownames();
    return;
  }

  context_.main.refreshFiles();

  if (outcome.failed > 0) {
    // Recorded failures have their lines in the file read below, so only their reasons are kept
    // here; unrecorded ones must bring their line along.
    std::vector<std::string> recordedReasons, unrecorded, unrecordedReasons;
    for (const BatchFailure& f : outcome.failures) {
      if (f.recorded) {
        recordedReasons.push_back(f.reason);
      } else {
        unrecorded.push_back(f.line);
        unrecordedReasons.push_back(f.reason);
      }
    }
    std::vector<std::string> items;
    // When some failures went unrecorded the file may not exist at all, so it is looked for before
    // being opened.
    if (unrecorded.empty() || files.exists(text::kUnnameable)) {
      auto lines = files.openRead(text::kUnnameable);
      std::string line;
      while (lines->next(line)) items.push_back(line);
    }
    // Lines from earlier batches (or runs) carry no reason; this batch's are the file's last.
    std::vector<std::string> reasons(items.size());
    // With five lines in the file and two recorded reasons, the reasons go to items 3 and 4, and
    // items 0 to 2 keep empty ones. If the file has fewer lines than there are reasons, the last
    // reasons are used.
    const std::size_t recorded = std::min(recordedReasons.size(), items.size());
    std::move(recordedReasons.end() - static_cast<std::ptrdiff_t>(recorded), recordedReasons.end(),
              reasons.end() - static_cast<std::ptrdiff_t>(recorded));
    // `items` and `reasons` must stay the same length, entry for entry, so both grow by the
    // unrecorded failures in the same order.
    items.insert(items.end(), unrecorded.begin(), unrecorded.end());
    reasons.insert(reasons.end(), unrecordedReasons.begin(), unrecordedReasons.end());
    context_.forms.frmUnname().addItems(items, reasons);
    files.setCurrentDir(state.homepath);
    context_.forms.showUnname();
    if (!unrecorded.empty()) {
      context_.dialogs.messageBox(
          joined({text::kUnrecordedFailures, state.homepath, text::kPathReason,
                  std::strerror(outcome.unrecordedErrno), text::kCr, text::kUnrecordedHint}),
          text::kTitleOops, Buttons::Ok);
    }
  }
  if (!outcome.historyProblem.empty()) {
    context_.dialogs.messageBox(joined({text::kHistoryNotKept, outcome.historyProblem, text::kCr,
                                        text::kHistoryNotKeptHint}),
                                text::kTitleOops, Buttons::Ok);
  }

  // Cleared so that an equal line in a later list is not marked as cut off.
  state.unendedLine.clear();
  // Undo is offered only if something was renamed: with five done and five failed the buttons stay
  // as they are, with four failed they appear.
  if (!state.undo && outcome.failed < outcome.done) context_.main.setUndoButtonsVisible(true);
  context_.forms.unloadShownames();
}

}  // namespace quorbix
