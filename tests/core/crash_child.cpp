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

#include "batch.h"
#include "posixfileops.h"

namespace {

using namespace quorbix;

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

class KillingFileOps : public PosixFileOps {
 public:
  std::unique_ptr<Journal> openJournal(std::string_view name) override {
    struct J : Journal {
      std::unique_ptr<Journal> real;
      int append(std::string_view line) override {
        int e = real->append(line);
        reached("append", ++appends);
        return e;
      }
      int dropLast() override { return real->dropLast(); }
      int sync() override { return real->sync(); }
    };
    auto j = std::make_unique<J>();
    j->real = PosixFileOps::openJournal(name);
    return j;
  }
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override {
    struct D : BatchDir {
      std::unique_ptr<BatchDir> real;
      int rename(const std::string& o, const std::string& n) override {
        int e = real->rename(o, n);
        if (e == 0) {
          reached("rename", ++renames);
          reached("signal", renames);
        }
        return e;
      }
    };
    auto d = std::make_unique<D>();
    d->real = PosixFileOps::openBatchDir(dir);
    return d;
  }
};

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
  KillingFileOps files;
  const std::string home = files.currentDir();
  runBatch(files, {std::string(argv[1]) + "/", home, home + "/history"});
  return 0;
}
