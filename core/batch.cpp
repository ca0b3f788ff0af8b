// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch.h"

#include <ctime>
#include <memory>
#include <optional>
#include <unordered_set>

#include "batchorder.h"
#include "fileerror.h"
#include "foresight.h"
#include "names.h"
#include "stop.h"
#include "texts.h"

namespace quorbix {

namespace {

// The batch's undo file in the history, opened when the first rename is about to be made, so
// a batch that renames nothing leaves none. Whatever goes wrong with it is kept as a problem
// for the user to hear of after the batch, which itself goes on exactly as without it.
class HistoryWriter {
 public:
  HistoryWriter(FileOps& files, const BatchPlaces& places)
      : files_(files), places_(places), started_(std::time(nullptr)) {}

  void append(std::string_view line) {
    if (!ready()) return;
    if (int e = file_->append(line)) abandon(FileError(text::kOpWriting, file_->path(), e));
  }

  void dropLast() {
    if (!file_) return;
    if (int e = file_->dropLast()) abandon(FileError(text::kOpWriting, file_->path(), e));
  }

  // The batch has ended; `renamedAny` keeps its file, and `stopped` leaves it under its
  // interrupted name.
  void finish(bool renamedAny, bool stopped, BatchOutcome& outcome) {
    if (file_) {
      if (int e = file_->sync()) abandon(FileError(text::kOpWriting, file_->path(), e));
    }
    // A stopped batch keeps its interrupted name, unless it renamed nothing.
    if (file_ && (!stopped || !renamedAny)) {
      if (int e = file_->finish(renamedAny)) {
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
      file_ = files_.openHistory(places_.historyDir, places_.dir, started_);
    } catch (const FileError& e) {
      problem_ = e.what();
    }
    return file_ != nullptr;
  }

  // A history file that lacks a rename would undo only part of its batch: it is removed, and
  // the user told why.
  void abandon(const FileError& e) {
    problem_ = e.what();
    (void)file_->finish(false);
    file_.reset();
  }

  FileOps& files_;
  const BatchPlaces& places_;
  std::time_t started_;
  std::unique_ptr<HistoryFile> file_;
  std::string problem_;
};

}  // namespace

BatchOutcome runBatch(FileOps& files, const BatchPlaces& places) {
  BatchOutcome outcome;
  const std::string unnameable(text::kUnnameable);
  // The new names this batch has given, so a name taken by an earlier entry says so. They
  // view the lines of "renlist", which the batch keeps to its end.
  std::unordered_set<std::string_view> given;
  std::string_view curline;
  std::string_view newname;
  auto failure = [&](int code) {
    BatchFailure f{std::string(curline),
                   failureReason(curline, code, code == EEXIST && given.count(newname) != 0), true};
    if (int e = files.appendLine(unnameable, curline)) {
      f.recorded = false;
      outcome.unrecordedErrno = e;
    }
    outcome.failures.push_back(std::move(f));
    ++outcome.failed;
  };

  std::vector<std::string> lines;
  {
    auto renlist = files.openRead(text::kRenlist);
    std::string line;
    while (renlist->next(line)) lines.push_back(std::move(line));
  }
  std::vector<std::optional<NamePair>> pairs(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) pairs[i] = splitLine(lines[i]);
  const std::vector<std::uint32_t> order = batchOrder(pairs);
  given.reserve(lines.size());

  auto undolist = files.openJournal(text::kUndolist);
  auto dir = files.openBatchDir(places.dir);
  HistoryWriter history(files, places);
  std::string undoline, oldName, newName;
  for (std::uint32_t i : order) {
    if (stopRequested()) {
      outcome.stopped = true;
      break;
    }
    curline = lines[i];
    const std::optional<NamePair>& pair = pairs[i];
    // A new name that its undo line could not carry would split there elsewhere and so undo
    // another file: such an entry (only an edited list or undo file can hold one) fails.
    if (!pair) {
      newname = {};
      failure(kNotAPair);
      continue;
    }
    newname = pair->newName;
    if (!isLineSafeName(newname)) {
      failure(kNameNotAllowed);
      continue;
    }
    // A file is renamed once per batch at most: under a name this batch has just given lies
    // the file it renamed, not the one the list meant, and renaming it on would leave an undo
    // journal that cannot bring it back.
    oldName.assign(pair->oldName);
    // An entry that keeps its name renames nothing, so it may name a file this batch gave.
    if (pair->oldName != newname && given.count(pair->oldName) != 0) {
      failure(kRenamedInBatch);
      continue;
    }
    // The undo line reaches the system before the rename is tried, so a crash at any instant
    // never leaves a renamed file without its undo line. An entry whose line cannot be
    // written is not renamed at all. The history's copy follows it, under the same rule.
    undoline.assign(newname).append(text::kSeparator).append(pair->oldName);
    if (int e = undolist->append(undoline)) {
      failure(e);
      continue;
    }
    history.append(undoline);
    newName.assign(newname);
    if (int e = dir->rename(oldName, newName)) {
      if (int back = undolist->dropLast()) {
        throw FileError(text::kOpTakingBackJournalLine,
                        joined({places.homepath, "/", text::kUndolist}), back);
      }
      history.dropLast();
      failure(e);
      continue;
    }
    // A new name equal to the old one renames nothing: the file may still be renamed.
    if (pair->oldName != newname) given.insert(newname);
    ++outcome.done;
  }
  if (int e = undolist->sync()) {
    throw FileError(text::kOpWritingJournal, joined({places.homepath, "/", text::kUndolist}), e);
  }
  history.finish(outcome.done > 0, outcome.stopped, outcome);
  return outcome;
}

}  // namespace quorbix
