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
  long done = 0;                       // renames made, each with its undo line
  long failed = 0;                     // entries that failed
  std::vector<BatchFailure> failures;  // in the order they happened
  // Why the failures that are not recorded could not be appended to "unnameable".
  int unrecordedErrno = 0;
  // The system asked the program to end: the batch stopped after the rename in progress and
  // its history file keeps the name that says it was interrupted.
  bool stopped = false;
  // The batch's undo file in the history, when it renamed something and the history took it.
  std::string historyFile;
  // Why a batch that renamed something is not in the history; empty when it is.
  std::string historyProblem;
};

// Carries out `plan`. Throws FileError when a working file fails where no entry can take the
// failure (making "undolist", taking back or syncing its lines); the renames made until then
// keep their undo lines.
BatchOutcome runBatch(FileOps& files, const BatchPlan& plan, const BatchPlaces& places);

}  // namespace quorbix
