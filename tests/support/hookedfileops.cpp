// SPDX-License-Identifier: GPL-3.0-or-later
#include "hookedfileops.h"

namespace quorbix::test {

namespace {

// Wraps the real journal and batch directory so that a test can make a step fail. A fault hook is
// asked first, and a nonzero errno from it replaces the real step; the after hook then sees the
// result, injected or real. The wrappers read the hooks through a pointer at each call, so hooks
// changed after opening still take effect, and the HookedFileOps must outlive what it opened.
struct HookedJournal : Journal {
  std::unique_ptr<Journal> real;
  HookedFileOps* ops;
  int append(std::string_view line) override {
    int e = ops->journalFault ? ops->journalFault(std::string(line)) : 0;
    if (e == 0) e = real->append(line);
    if (ops->afterJournalAppend) ops->afterJournalAppend(line, e);
    return e;
  }
  int dropLast() override { return real->dropLast(); }
  int sync() override { return real->sync(); }
};

struct HookedBatchDir : BatchDir {
  std::unique_ptr<BatchDir> real;
  HookedFileOps* ops;
  int rename(const std::string& oldName, const std::string& newName) override {
    int e = ops->renameFault ? ops->renameFault(oldName) : 0;
    if (e == 0) e = real->rename(oldName, newName);
    if (ops->afterRename) ops->afterRename(oldName, e);
    return e;
  }
};

}  // namespace

std::unique_ptr<Journal> HookedFileOps::openJournal(std::string_view name) {
  auto journal = std::make_unique<HookedJournal>();
  // The qualified name reaches the base class; an unqualified call would come back to this
  // override without end.
  journal->real = PosixFileOps::openJournal(name);
  journal->ops = this;
  return journal;
}

std::unique_ptr<BatchDir> HookedFileOps::openBatchDir(const std::string& dir) {
  auto batchDir = std::make_unique<HookedBatchDir>();
  batchDir->real = PosixFileOps::openBatchDir(dir);
  batchDir->ops = this;
  return batchDir;
}

int HookedFileOps::appendLine(std::string_view name, std::string_view line) {
  if (appendFault) {
    // Zero falls through to the real append, while a nonzero errno leaves the file untouched.
    if (int e = appendFault(std::string(line))) return e;
  }
  return PosixFileOps::appendLine(name, line);
}

}  // namespace quorbix::test
