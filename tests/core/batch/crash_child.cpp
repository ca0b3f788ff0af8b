// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one batch from "renlist" in the current directory, keeping its undo history in the
// folder "history" there, and is killed part-way: by itself with SIGKILL at an exact point
// ("append:N" right after the N-th line of "undolist" reached the system, "rename:N" right
// after the N-th rename), or by its parent after it has told the parent, through file
// descriptor 3, that N renames are done ("signal:N").
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/batch.h"
#include "batchrun.h"
#include "hookedfileops.h"

namespace {

using namespace quorbix;
using quorbix::test::HookedFileOps;

std::string phase;
long at = 0;
long appends = 0;
long renames = 0;

void reached(const char* what, long count) {
  if (phase != what || count != at) return;
  if (phase == "signal") {
    char byte = 1;
    if (::write(3, &byte, 1) != 1) std::_Exit(3);
    ::pause();
  }
  ::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: crash_child BATCHDIR PHASE:N\n");
    return 2;
  }
  std::string point = argv[2];
  phase = point.substr(0, point.find(':'));
  at = std::atol(point.c_str() + point.find(':') + 1);
  // The history's own appends are not counted: a kill point is the undo journal's or the
  // batch directory's.
  HookedFileOps files;
  files.afterJournalAppend = [](std::string_view, int) { reached("append", ++appends); };
  files.afterRename = [](const std::string&, int result) {
    if (result == 0) {
      reached("rename", ++renames);
      reached("signal", renames);
    }
  };
  const std::string home = files.currentDir();
  runBatch(files, planOfRenlist(files, argv[1]), {home, home + "/history"});
  return 0;
}
