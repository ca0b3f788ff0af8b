// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system with failures injected, and results watched, where a test asks: at a
// line of the undo journal, a rename in the batch directory, or a line appended to a working
// file. A hook left empty leaves the real step alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "system/posixfileops.h"

namespace quorbix::test {

class HookedFileOps : public PosixFileOps {
 public:
  HookedFileOps() = default;
  // The hooks of a test often hold `this` of a wrapper: a copy would steer the original.
  HookedFileOps(const HookedFileOps&) = delete;
  HookedFileOps& operator=(const HookedFileOps&) = delete;

  // An errno for a journal line, given instead of writing it; 0 writes it.
  std::function<int(const std::string& line)> journalFault;
  // After a journal line was written, or failed to be.
  std::function<void(std::string_view line, int result)> afterJournalAppend;
  // An errno for the rename from `oldName`, given instead of renaming; 0 renames.
  std::function<int(const std::string& oldName)> renameFault;
  // After a rename was made, or failed.
  std::function<void(const std::string& oldName, int result)> afterRename;
  // An errno for a line appended to a working file ("unnameable"), given instead of it.
  std::function<int(const std::string& line)> appendFault;

  std::unique_ptr<Journal> openJournal(std::string_view name) override;
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override;
  int appendLine(std::string_view name, std::string_view line) override;
};

}  // namespace quorbix::test
