// The real file system, with POSIX calls.
#pragma once

#include "fileops.h"

namespace quorbix {

class PosixFileOps : public FileOps {
 public:
  std::unique_ptr<LineReader> openRead(const std::string& name) override;
  std::unique_ptr<LineWriter> openWrite(const std::string& name) override;
  std::unique_ptr<Journal> openJournal(const std::string& name) override;
  int appendLine(const std::string& name, std::string_view line) override;
  bool remove(const std::string& name) override;
  bool exists(const std::string& name) override;
  bool isDirectory(const std::string& path) override;
  std::string currentDir() override;
  void setCurrentDir(const std::string& dir) override;
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override;
};

// The rename primitive, usable on its own: never replaces a file. renameat2 with
// RENAME_NOREPLACE, link + unlink where the file system refuses that flag, and a case-only
// rename through a temporary name where the file system ignores case. 0 or an errno.
[[nodiscard]] int renameNoReplace(int dirfd, const std::string& oldName,
                                  const std::string& newName);

namespace detail {
// The two steps of a rename where the file system refuses RENAME_NOREPLACE: a hard link under
// the new name (which fails when that name is taken), then the old name removed.
[[nodiscard]] int linkUnlinkRename(int dirfd, const char* from, const char* to);
// One rename that never replaces: renameat2, or the link fallback.
[[nodiscard]] int renameOnce(int dirfd, const char* from, const char* to);
}  // namespace detail

}  // namespace quorbix
