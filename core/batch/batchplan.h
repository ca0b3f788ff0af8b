// SPDX-License-Identifier: GPL-3.0-or-later
// A batch as a value before it is an action: made once, when the confirmation window loads,
// and then carried out by OK as it stands. Nothing run in the main window meanwhile (a new
// Rename command, refused or not, an UNDO question) changes its directory, its kind or its
// entries; only Remove from list takes entries out, of the plan and of "renlist" together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/namecase.h"
#include "rules/outcome.h"

namespace quorbix {

enum class BatchKind : std::uint8_t {
  kOrdinary,  // runs as listed, and may be undone afterwards
  kUndo,      // takes an earlier batch back: runs in chain order, and offers no undo of its own
};

struct BatchPlan {
  // The batch directory as chosen, ending in "/": the renames are made here, and the undo
  // files of the batch name it on their first line.
  std::string dir;
  BatchKind kind = BatchKind::kOrdinary;
  // The lines of "renlist", in file order.
  std::vector<std::string> lines;
  // How the directory compares names, found when the plan was made.
  NameCase names;
  // What the confirmation window foresaw for each line, where it looked: a failure that comes
  // with the errno foreseen keeps the finer reason found then (a sticky directory, an
  // immutable file, a name taken in another letter case), so it is worded after OK as before.
  std::vector<Outcome> foreseen;
};

}  // namespace quorbix
