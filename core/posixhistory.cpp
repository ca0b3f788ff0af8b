// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history on the real file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "dirnames.h"
#include "fileerror.h"
#include "history.h"
#include "names.h"
#include "posixfileops.h"
#include "texts.h"
#include "workhome.h"

namespace quorbix {

namespace {

constexpr int kMaxCopies = 10000;

bool taken(int dirfd, const std::string& name) {
  struct stat st;
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Deletes the history's oldest own files, all but `added`, the one this batch has added, so
// the history keeps to its size; files of other names are the user's and stay. A file that
// cannot be deleted stays; the history is then a little longer, which harms nothing.
void prune(int dirfd, const std::string& added) {
  std::vector<std::string> names;
  if (readDirNames(dirfd, names) != 0) return;
  std::vector<HistoryEntry> entries;
  for (std::string& name : names) {
    if (name == added || !historyKind(name)) continue;
    struct stat st;
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    entries.push_back({std::move(name), st.st_mtime});
  }
  for (const std::string& name : historyToPrune(std::move(entries), kHistoryKept)) {
    (void)::unlinkat(dirfd, name.c_str(), 0);
  }
}

class PosixHistoryFile : public HistoryFile {
 public:
  PosixHistoryFile(int dirfd, std::string dir, std::tm started, std::string label, int copy, int fd)
      : dirfd_(dirfd),
        dir_(std::move(dir)),
        started_(started),
        label_(std::move(label)),
        copy_(copy),
        name_(historyFileName(started_, label_, copy_, true)),
        journal_(detail::journalOnFd(fd)) {}
  ~PosixHistoryFile() override { ::close(dirfd_); }

  int append(std::string_view line) override { return journal_->append(line); }
  int dropLast() override { return journal_->dropLast(); }
  int sync() override { return journal_->sync(); }

  int finish(HistoryEnd end) override {
    if (end == HistoryEnd::kNothingRenamed) {
      return ::unlinkat(dirfd_, name_.c_str(), 0) == 0 ? 0 : errno;
    }
    if (end == HistoryEnd::kDone) {
      if (int e = takeFinalName()) return e;
    }
    prune(dirfd_, name_);
    return 0;
  }

  std::string path() const override { return dir_ + "/" + name_; }

 private:
  // Another program's batch of the same second and folder may have taken the final name
  // meanwhile: the next free copy number is taken instead, and nothing is replaced.
  int takeFinalName() {
    for (int copy = copy_; copy < kMaxCopies; ++copy) {
      std::string final = historyFileName(started_, label_, copy, false);
      int e = renameNoReplace(dirfd_, name_, final);
      if (e == EEXIST) continue;
      if (e != 0) return e;
      name_ = std::move(final);
      return 0;
    }
    return EEXIST;
  }

  int dirfd_;
  std::string dir_;
  std::tm started_;
  std::string label_;
  int copy_;
  std::string name_;
  std::unique_ptr<Journal> journal_;
};

}  // namespace

std::unique_ptr<HistoryFile> PosixFileOps::openHistory(const std::string& dir,
                                                       const std::string& batchDir,
                                                       std::time_t started) {
  if (std::string_view problem = undoDirProblem(batchDir); !problem.empty()) {
    throw FileError(text::kOpNamingUndoFolder, batchDir, problem);
  }
  if (int e = makeDirs(dir)) throw FileError(text::kOpMakingFolder, dir, e);
  // A symbolic link in the history's place is not followed: the history is the user's own.
  int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirfd < 0) throw FileError(text::kOpOpeningFolder, dir, errno);

  std::tm local{};
  ::localtime_r(&started, &local);
  const std::string label = historyLabel(batchDir);
  for (int copy = 1; copy < kMaxCopies; ++copy) {
    if (taken(dirfd, historyFileName(local, label, copy, false))) continue;
    const std::string name = historyFileName(local, label, copy, true);
    int fd = ::openat(dirfd, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      int e = errno;
      ::close(dirfd);
      throw FileError(text::kOpCreating, joined({dir, "/", name}), e);
    }
    auto file = std::make_unique<PosixHistoryFile>(dirfd, dir, local, label, copy, fd);
    if (int e = file->append(batchDir)) {
      // Should even the removal fail, an empty file harms nothing: the failure to write is
      // what the user hears of.
      std::string where = file->path();
      (void)file->finish(HistoryEnd::kNothingRenamed);
      throw FileError(text::kOpWriting, where, e);
    }
    return file;
  }
  ::close(dirfd);
  throw FileError(text::kOpCreatingFileIn, dir, EEXIST);
}

}  // namespace quorbix
