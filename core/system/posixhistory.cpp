// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history on the real file system.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "rules/fileerror.h"
#include "rules/history.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/undofile.h"
#include "system/dirnames.h"
#include "system/posixfileops.h"
#include "system/workhome.h"

namespace quorbix {

namespace {

constexpr int kMaxCopies = 10000;

bool taken(int dirfd, const std::string& name) {
  struct stat st;
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Closes a descriptor at the end of its scope, and with it any lock it holds.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the history file `name` of `dirfd` and takes a shared lock on it without waiting.
// Only a running batch locks its file exclusively, so a shared lock is enough to know that
// none holds it, and it can be had on a descriptor open for reading. -1 with errno set when
// the file cannot be opened or a batch holds it (EWOULDBLOCK).
int openUnheld(int dirfd, const std::string& name) {
  const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Takes the lock a running batch holds on its file, waiting while a start looks at it; 0 or
// an errno.
int lockForTheBatch(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

// Whether the file open as `fd` holds more than its directory line. One that does not has
// nothing to take back; it is also what a batch's file looks like in the moment between its
// making and its lock.
bool holdsUndoLine(int fd) {
  // The directory line, its line end and one byte beyond.
  char buf[kUndoMostDirLineBytes + 3];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = ::pread(fd, buf + got, sizeof buf - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::string_view head(buf, got);
  std::size_t end = head.find_first_of("\r\n");
  if (end == std::string_view::npos) return false;
  if (head[end] == '\r' && end + 1 < head.size() && head[end + 1] == '\n') ++end;
  return end + 1 < head.size();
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
    if (end == HistoryEnd::kDone || end == HistoryEnd::kStoppedByUser) {
      if (int e = takeFinalName(end == HistoryEnd::kStoppedByUser)) return e;
    }
    prune(dirfd_, name_);
    return 0;
  }

  std::string path() const override { return dir_ + "/" + name_; }

 private:
  // Another program's batch of the same second and folder may have taken the final name
  // meanwhile: the next free copy number is taken instead, and nothing is replaced.
  int takeFinalName(bool stopped) {
    for (int copy = copy_; copy < kMaxCopies; ++copy) {
      std::string final = historyFileName(started_, label_, copy, false);
      if (stopped) final = stoppedHistoryName(final);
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
    // Locked before its first line is written, for as long as the batch runs. A file system
    // without locks leaves it unlocked, which the batch can do without: a start there cannot
    // lock it either, and so offers nothing back rather than a batch that may be running.
    (void)lockForTheBatch(fd);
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

std::vector<std::string> PosixFileOps::interruptedHistory(const std::string& dir) {
  std::vector<std::string> paths;
  const Fd dirfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> names;
  if (dirfd.get() < 0 || readDirNames(dirfd.get(), names) != 0) return paths;
  std::vector<HistoryEntry> found;
  for (std::string& name : names) {
    if (historyKind(name) != HistoryKind::kInterrupted) continue;
    const Fd fd(openUnheld(dirfd.get(), name));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !holdsUndoLine(fd.get())) {
      continue;
    }
    found.push_back({std::move(name), st.st_mtime});
  }
  std::sort(found.begin(), found.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
  });
  for (const HistoryEntry& entry : found) paths.push_back(joined({dir, "/", entry.name}));
  return paths;
}

int PosixFileOps::markOffered(const std::string& path, std::string& offered) {
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  const Fd dirfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dirfd.get() < 0) return errno;
  const Fd fd(openUnheld(dirfd.get(), name));
  if (fd.get() < 0) return errno;
  // The lock is on the file, which another start may have renamed and so offered between the
  // open and the lock: it is renamed only while its name still leads to it.
  struct stat locked, named;
  if (::fstat(fd.get(), &locked) != 0) return errno;
  if (::fstatat(dirfd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) return ENOENT;
  const std::string newName = offeredHistoryName(name);
  // Two starts that lock the file at once both get here; the rename lets one of them through.
  if (int e = renameNoReplace(dirfd.get(), name, newName)) return e;
  offered = joined({dir, "/", newName});
  return 0;
}

}  // namespace quorbix
