// SPDX-License-Identifier: GPL-3.0-or-later
// The failures foreseen for a batch set against what its renames then got, for the tests of
// foresight on local directories and on the file systems people plug in.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "foresight.h"

namespace quorbix {

// A foreseen outcome as a test failure shows it: the errno with its text, the earlier entry
// that causes it and the kind of reason.
void PrintTo(const Foreseen& f, std::ostream* os);

namespace test {

// What one batch came to: the outcomes foreseen, then the result of each rename that OK tried.
struct BatchRun {
  std::vector<Foreseen> foreseen;
  std::vector<int> renameResults;
  std::string error;  // an exception that ended the run
};

// Foresees `lines` in the directory `dir`, then presses OK on them in a core loaded in the
// current directory, whose "renlist" holds them already.
BatchRun foreseeThenOk(const std::string& dir, const std::vector<std::string>& lines);

}  // namespace test
}  // namespace quorbix
