// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchrun.h"

#include <cstring>
#include <utility>

#include "batch/batch.h"
#include "batch/foresight.h"
#include "fakes.h"
#include "forms/shownamesform.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "session.h"

namespace quorbix {

// Takes one batch through its forecast and then its renames. foreseeThenOk lets the session's
// confirmation form build the plan, copies what that plan foresaw, runs the same plan through
// runBatch and puts the failures back at their line indexes, so that both lists can be compared
// entry by entry. planOfRenlist builds a plan from "renlist" without the form, and the other two
// functions print and sort outcomes.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{failure " << static_cast<int>(o.failure);
  if (o.err > 0) *os << ", " << std::strerror(o.err);
  if (o.err < 0) *os << ", code " << o.err;
  // Entry 0 is a valid line index, so a negative value is what means no earlier entry.
  if (o.earlierEntry >= 0) *os << ", by entry " << o.earlierEntry;
  *os << "}";
}

namespace test {

bool refusedBeforeRename(const Outcome& o) {
  switch (o.failure) {
    case Failure::kNotAPair:
    case Failure::kNameNotAllowed:
    case Failure::kRenamedInBatch:
    case Failure::kNotPlain:
    case Failure::kTooLongAnywhere:
      return true;
    default:
      return false;
  }
}

BatchPlan planOfRenlist(FileOps& files, const std::string& dir, BatchKind kind) {
  BatchPlan plan{batchPath(dir), kind, {}, {}, {}};
  auto renlist = files.openRead(text::kRenlist);
  std::string line;
  while (renlist->next(line)) plan.lines.push_back(std::move(line));
  // Has to follow the loop, since the snapshot is taken for the lines just read.
  plan.names = takeSnapshot(plan.dir, plan.lines).nameCase();
  return plan;
}

BatchRun foreseeThenOk(const std::string& dir, const std::vector<std::string>& lines,
                       BatchKind kind) {
  BatchRun run;
  RecordingFileOps files;
  Session session({.files = &files, .home = files.currentDir()});
  session.setBatchDir(dir);
  // Set before the form is fetched below, because the window makes its plan when it loads.
  session.core.state().undo = kind == BatchKind::kUndo;
  // The plan as the confirmation window makes it, with what it foresaw; then the batch that
  // OK carries out on it.
  const BatchPlan& plan = session.core.forms().frmShownames().plan();
  run.foreseen = plan.foreseen;
  const BatchOutcome outcome = runBatch(files, plan, {session.home.path(), {}});
  // The batch reports failures alone, so the lines start with a default outcome: of three lines
  // with a failure at entry 1, entries 0 and 2 keep the default.
  run.happened.assign(lines.size(), Outcome{});
  for (const BatchFailure& f : outcome.failures) {
    if (f.entry < run.happened.size()) run.happened[f.entry] = f.outcome;
  }
  run.renameResults = std::move(files.renameResults);
  return run;
}

}  // namespace test
}  // namespace quorbix
