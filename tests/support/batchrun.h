// SPDX-License-Identifier: GPL-3.0-or-later
// The failures foreseen for a batch set against what its renames then got, for the tests of
// foresight on local directories and on the file systems people plug in.
#pragma once

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batchplan.h"
#include "fileops.h"
#include "rules/outcome.h"

namespace quorbix {

// An outcome as a test failure shows it: the failure, the errno with its text and the
// earlier entry that causes it.
void PrintTo(const Outcome& o, std::ostream* os);

namespace test {

// Outcomes as tables of batches write them.
inline Outcome fails(int err) { return outcomeOfErrno(err); }
inline const Outcome kNotAPair{Failure::kNotAPair};
inline const Outcome kNameNotAllowed{Failure::kNameNotAllowed};
inline const Outcome kNotPlain{Failure::kNotPlain, EINVAL};
// A new name an earlier entry (by its line index) gave to another file.
inline Outcome takenBy(int entry) { return {Failure::kTakenInBatch, EEXIST, entry}; }
// An old name an earlier entry gave: that file is not renamed twice.
inline Outcome renamedBy(int entry) { return {Failure::kRenamedInBatch, 0, entry}; }
// Whether the rule step refuses the outcome's entry before any rename is tried.
bool refusedBeforeRename(const Outcome& o);

// What one batch came to: the outcomes foreseen, the result of each rename that OK tried, and
// the outcome of every line after OK, in file order.
struct BatchRun {
  std::vector<Outcome> foreseen;
  std::vector<int> renameResults;
  std::vector<Outcome> happened;
  std::string error;  // an exception that ended the run
};

// The plan of the "renlist" that `files` reads, in `dir`, as the confirmation window makes it
// but without its marks: the directory is asked only how it compares names.
BatchPlan planOfRenlist(FileOps& files, const std::string& dir,
                        BatchKind kind = BatchKind::kOrdinary);

// Foresees `lines` in the directory `dir` as a batch of `kind`, then presses OK on them in a
// core loaded in the current directory, whose "renlist" holds them already.
BatchRun foreseeThenOk(const std::string& dir, const std::vector<std::string>& lines,
                       BatchKind kind = BatchKind::kOrdinary);

}  // namespace test
}  // namespace quorbix
