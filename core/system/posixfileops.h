// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system, with POSIX calls.
#pragma once

#include "fileops.h"

namespace quorbix {

class PosixFileOps : public FileOps {
 public:
  std::unique_ptr<LineReader> openRead(std::string_view name) override;
  std::unique_ptr<LineWriter> openWrite(std::string_view name) override;
  std::unique_ptr<Journal> openJournal(std::string_view name) override;
  std::unique_ptr<HistoryFile> openHistory(const std::string& dir, const std::string& batchDir,
                                           std::time_t started) override;
  std::vector<std::string> interruptedHistory(const std::string& dir) override;
  int markOffered(const std::string& path, std::string& offered) override;
  void writeWholeFile(const std::string& path, const std::vector<std::string>& lines) override;
  std::string readChosenFile(const std::string& path, std::size_t limit) override;
  int appendLine(std::string_view name, std::string_view line) override;
  bool remove(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool isDirectory(const std::string& path) override;
  std::string currentDir() override;
  void setCurrentDir(const std::string& dir) override;
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override;
};

// How a file system is made to rename without replacing a file, best first. A batch
// directory starts at the best and moves down only when its file system answers that it
// lacks a method; then it keeps the one it reached for the rest of the batch. None of them
// ever replaces a file: they differ in what a crash in the middle can leave behind.
enum class RenameMethod {
  kNoReplaceFlag,  // renameat2 with RENAME_NOREPLACE: the kernel refuses a taken name
  kLinkUnlink,     // a hard link under the new name (refused when taken), the old name removed
  kReservedName,   // the new name created exclusively, then the file renamed over that empty
                   // file (FAT: no hard links); a crash between the two leaves the empty file
};

namespace detail {

// The journal of a file open for appending on `fd`, which it closes at the end.
std::unique_ptr<Journal> journalOnFd(int fd);

// The method that follows `method` after an attempt with it failed with `err`: the next one
// when `err` says the file system lacks `method` (renameat2: EINVAL, ENOSYS, EOPNOTSUPP;
// link: EOPNOTSUPP, ENOSYS, and EPERM when `ownFile`), else `method` itself, the failure
// being the file's own (EEXIST, ENOENT, EACCES, ...). `ownFile`: the process is root or owns
// the file; only then is a link's EPERM the file system's lack of hard links, for otherwise
// the kernel's protected hard links may have refused that one file. The reserved name is
// the last method.
[[nodiscard]] RenameMethod methodAfter(RenameMethod method, int err, bool ownFile);

// One attempt at a rename with one method. The program uses this class as it is; tests
// derive from it to make a chosen step fail.
class RenameSteps {
 public:
  virtual ~RenameSteps() = default;
  // 0 or an errno.
  [[nodiscard]] virtual int attempt(RenameMethod method, int dirfd, const char* from,
                                    const char* to);
};

// The two steps of the link method: a hard link under the new name (which fails when that
// name is taken), then the old name removed.
[[nodiscard]] int linkUnlinkRename(int dirfd, const char* from, const char* to);
// The reserved-name method: the new name created exclusively (EEXIST when it is taken, a
// dangling link included), that empty file closed, then the file renamed over it. When the
// close or the rename fails, the reservation is removed again and that errno returned.
[[nodiscard]] int reservedRename(int dirfd, const char* from, const char* to);

// The rename primitive of a batch directory whose file system supports `method` as far as
// is known: `method` moves on as methodAfter says and is kept by the caller for its next
// rename. Never replaces a file; a case-only rename goes through a temporary name where the
// file system ignores case, and is read back afterwards: kCaseNotKept (foresight.h) when the
// directory does not then hold the new name as spelled, the file back under its old name
// where it can be brought back. 0, kCaseNotKept or an errno.
[[nodiscard]] int renameNoReplace(int dirfd, const std::string& oldName, const std::string& newName,
                                  RenameMethod& method, RenameSteps& steps);

}  // namespace detail

// The rename primitive, usable on its own: never replaces a file. The methods are tried best
// first, and a case-only rename goes through a temporary name where the file system ignores
// case. 0, kCaseNotKept or an errno.
[[nodiscard]] int renameNoReplace(int dirfd, const std::string& oldName,
                                  const std::string& newName);

// The directory of one batch, opened once with O_PATH, so that a directory that may be
// searched and written but not read (mode 0300) is renamed in as its permissions allow. Its
// first renames find the method its file system supports; every later rename uses that
// method straight away.
class PosixBatchDir : public BatchDir {
 public:
  explicit PosixBatchDir(const std::string& dir);
  // The same with the steps a test chooses.
  PosixBatchDir(const std::string& dir, detail::RenameSteps& steps);
  ~PosixBatchDir() override;
  PosixBatchDir(const PosixBatchDir&) = delete;
  PosixBatchDir& operator=(const PosixBatchDir&) = delete;

  int rename(const std::string& oldName, const std::string& newName) override;

 private:
  int fd_ = -1;
  int openErrno_ = 0;
  RenameMethod method_ = RenameMethod::kNoReplaceFlag;
  detail::RenameSteps& steps_;
};

}  // namespace quorbix
