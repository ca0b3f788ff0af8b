// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch.h"

#include <ctime>
#include <memory>
#include <span>

#include "batch/rulestep.h"
#include "batch/stop.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

namespace {

// The batch's undo file in the history, opened when the first rename is about to be made, so
// a batch that renames nothing leaves none. Whatever goes wrong with it is kept as a problem
// for the user to hear of after the batch, which itself goes on exactly as without it.
class HistoryWriter {
 public:
  HistoryWriter(FileOps& files, const std::string& dir, const BatchPlaces& places)
      : files_(files), dir_(dir), places_(places), started_(std::time(nullptr)) {}

  void append(std::string_view line) {
    if (!ready()) return;
    if (int e = file_->append(line)) abandon(FileError(text::kOpWriting, file_->path(), e));
  }

  void dropLast() {
    if (!file_) return;
    if (int e = file_->dropLast()) abandon(FileError(text::kOpWriting, file_->path(), e));
  }

  // The batch has ended; `renamedAny` keeps its file. A batch that the system stopped keeps
  // its interrupted name, as after a crash, since the program ends next; one that the user
  // stopped is named as stopped.
  void finish(bool renamedAny, BatchOutcome& outcome) {
    if (file_) {
      if (int e = file_->sync()) abandon(FileError(text::kOpWriting, file_->path(), e));
    }
    if (file_) {
      const HistoryEnd end = !renamedAny             ? HistoryEnd::kNothingRenamed
                             : outcome.stopped       ? HistoryEnd::kStopped
                             : outcome.stoppedByUser ? HistoryEnd::kStoppedByUser
                                                     : HistoryEnd::kDone;
      if (int e = file_->finish(end)) {
        if (renamedAny) abandon(FileError(text::kOpNaming, file_->path(), e));
      }
    }
    if (file_ && renamedAny) outcome.historyFile = file_->path();
    if (renamedAny && !problem_.empty()) outcome.historyProblem = problem_;
  }

 private:
  bool ready() {
    if (file_) return true;
    if (!problem_.empty() || places_.historyDir.empty()) return false;
    try {
      file_ = files_.openHistory(places_.historyDir, dir_, started_);
    } catch (const FileError& e) {
      problem_ = e.what();
    }
    return file_ != nullptr;
  }

  // A history file that lacks a rename would undo only part of its batch: it is removed, and
  // the user told why.
  void abandon(const FileError& e) {
    problem_ = e.what();
    (void)file_->finish(HistoryEnd::kNothingRenamed);
    file_.reset();
  }

  FileOps& files_;
  const std::string& dir_;
  const BatchPlaces& places_;
  std::time_t started_;
  std::unique_ptr<HistoryFile> file_;
  std::string problem_;
};

}  // namespace

BatchOutcome runBatch(FileOps& files, const BatchPlan& plan, const BatchPlaces& places) {
  BatchProgress unwatched(static_cast<long>(plan.lines.size()));
  return runBatch(files, plan, places, unwatched);
}

BatchOutcome runBatch(FileOps& files, const BatchPlan& plan, const BatchPlaces& places,
                      BatchProgress& progress) {
  BatchOutcome outcome;
  const std::string unnameable(text::kUnnameable);
  auto record = [&](std::uint32_t entry, const Outcome& how) {
    const std::string& line = plan.lines[entry];
    BatchFailure f{entry, line, how, failureReason(line, how), true};
    if (int e = files.appendLine(unnameable, line)) {
      f.recorded = false;
      outcome.unrecordedErrno = e;
    }
    outcome.failures.push_back(std::move(f));
  };
  auto failure = [&](std::uint32_t entry, const Outcome& how) {
    record(entry, how);
    ++outcome.failed;
  };

  RuleStep step(plan);
  auto undolist = files.openJournal(text::kUndolist);
  auto dir = files.openBatchDir(plan.dir);
  HistoryWriter history(files, plan.dir, places);
  std::string undoline, oldName, newName;
  const std::span<const std::uint32_t> order = step.order();
  std::size_t next = 0;
  for (; next < order.size(); ++next) {
    const std::uint32_t i = order[next];
    progress.handled.store(static_cast<long>(next), std::memory_order_relaxed);
    if (stopRequested()) {
      outcome.stopped = true;
      break;
    }
    if (progress.stopAsked.load(std::memory_order_relaxed)) {
      outcome.stoppedByUser = true;
      break;
    }
    if (Outcome refused = step.check(i)) {
      failure(i, refused);
      continue;
    }
    const NamePair& pair = *step.names().pair(i);
    // The undo line reaches the system before the rename is tried, so a crash at any instant
    // never leaves a renamed file without its undo line. An entry whose line cannot be
    // written is not renamed at all. The history's copy follows it, under the same rule.
    undoline.assign(pair.newName).append(text::kSeparator).append(pair.oldName);
    if (int e = undolist->append(undoline)) {
      failure(i, outcomeOfErrno(e));
      continue;
    }
    history.append(undoline);
    oldName.assign(pair.oldName);
    newName.assign(pair.newName);
    if (int e = dir->rename(oldName, newName)) {
      if (int back = undolist->dropLast()) {
        throw FileError(text::kOpTakingBackJournalLine,
                        joined({places.homepath, "/", text::kUndolist}), back);
      }
      history.dropLast();
      failure(i, step.answeredErrno(i, e));
      continue;
    }
    step.renamed(i);
    ++outcome.done;
  }
  // Stopped by the user: the entries whose turn had not come are failures the user can save
  // with the others and try again. Stopped by the system, the program ends next.
  if (outcome.stoppedByUser) {
    for (std::size_t rest = next; rest < order.size(); ++rest) {
      record(order[rest], Outcome{Failure::kStopped});
    }
  } else if (!outcome.stopped) {
    progress.handled.store(static_cast<long>(order.size()), std::memory_order_relaxed);
  }
  if (int e = undolist->sync()) {
    throw FileError(text::kOpWritingJournal, joined({places.homepath, "/", text::kUndolist}), e);
  }
  history.finish(outcome.done > 0, outcome);
  return outcome;
}

}  // namespace quorbix
