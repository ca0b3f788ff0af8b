// SPDX-License-Identifier: GPL-3.0-or-later
// A batch carried out: every entry of its plan renamed in the batch directory, in the order
// of the rule step, each success journaled in "undolist" (and in the undo history) before
// its rename, each failure appended to "unnameable". The windows only show the outcome it
// returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batchplan.h"
#include "batch/batchprogress.h"
#include "fileops.h"
#include "rules/outcome.h"

namespace quorbix {

// What a batch keeps, beside its directory.
struct BatchPlaces {
  // The home of the working files, named in messages about them.
  std::string homepath;
  // The history folder; empty keeps no history.
  std::string historyDir;
};

struct BatchFailure {
  std::uint32_t entry = 0;  // the line's index in the plan
  std::string line;         // the "renlist" line, as read
  Outcome outcome;          // how it failed
  std::string reason;       // the same in plain words
  bool recorded = true;     // appended to "unnameable"
};

struct BatchOutcome {
  long done = 0;    // renames made, each with its undo line
  long failed = 0;  // entries that failed; not those a stop of the user's left untried
  // In the order they happened, then those a stop of the user's left untried (kStopped).
  std::vector<BatchFailure> failures;
  // Why the failures that are not recorded could not be appended to "unnameable".
  int unrecordedErrno = 0;
  // The system asked the program to end: the batch stopped after the rename in progress and
  // its history file keeps the name that says it was interrupted.
  bool stopped = false;
  // The user stopped the batch: it ended after the rename in progress, and its history file
  // is named as stopped.
  bool stoppedByUser = false;
  // The batch's undo file in the history, when it renamed something and the history took it.
  std::string historyFile;
  // Why a batch that renamed something is not in the history; empty when it is.
  std::string historyProblem;
};

// Carries out `plan`, keeping `progress` up to date and stopping where it asks. Throws
// FileError when a working file fails where no entry can take the failure (making "undolist",
// taking back or syncing its lines); the renames made until then keep their undo lines.
BatchOutcome runBatch(FileOps& files, const BatchPlan& plan, const BatchPlaces& places,
                      BatchProgress& progress);
// The same, where nobody watches the batch.
BatchOutcome runBatch(FileOps& files, const BatchPlan& plan, const BatchPlaces& places);

}  // namespace quorbix
