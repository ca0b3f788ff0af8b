// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/posixfileops.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/outcome.h"
#include "rules/texts.h"
#include "system/dirnames.h"
#include "system/linereader.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quorbix {

namespace {

std::string cwdOrDot() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// A bare working-file name is shown with the directory it lives in, so the user learns which
// directory could not be written.
std::string shownPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::string dir = cwdOrDot();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

// Writes all of `bytes`; 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int openFile(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a file open for reading only: nothing can be lost then, so its failure counts only
// where none came before. `err`, or when that is 0 the errno of the close, or 0.
int closeReading(int fd, int err) {
  if (::close(fd) != 0 && err == 0) return errno;
  return err;
}

// Writes each of `lines` and a line end, a chunk at a time; 0 or the errno of the failure.
int writeLines(int fd, const std::vector<std::string>& lines) {
  std::string buffer;
  buffer.reserve(kFileChunk + 512);  // a chunk and the line that fills it up
  for (const std::string& line : lines) {
    buffer.append(line).append(text::kLineEnd);
    if (buffer.size() >= kFileChunk) {
      if (int e = writeAll(fd, buffer)) return e;
      buffer.clear();
    }
  }
  return writeAll(fd, buffer);
}

// Lines are gathered in one string and handed to the system a chunk at a time.
class PosixLineWriter : public LineWriter {
 public:
  PosixLineWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    buffer_.reserve(kFileChunk + 512);  // a chunk and the line that fills it up
  }
  // Reached without close() only while an error unwinds: that error is the one reported.
  ~PosixLineWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void writeLine(std::string_view line) override {
    buffer_.append(line).append(text::kLineEnd);
    if (buffer_.size() >= kFileChunk) flush();
  }

  void writeLinePieces(std::span<const std::string_view> pieces) override {
    for (std::string_view piece : pieces) buffer_.append(piece);
    buffer_.append(text::kLineEnd);
    if (buffer_.size() >= kFileChunk) flush();
  }

  void close() override {
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError(text::kOpWriting, shownPath(name_), errno);
  }

 private:
  void flush() {
    if (int e = writeAll(fd_, buffer_)) throw FileError(text::kOpWriting, shownPath(name_), e);
    buffer_.clear();
  }

  int fd_;
  std::string name_;
  std::string buffer_;
};

class PosixJournal : public Journal {
 public:
  PosixJournal(int fd) : fd_(fd) {}
  ~PosixJournal() override { ::close(fd_); }  // sync() has made the lines durable

  int append(std::string_view line) override {
    line_.assign(line).append(text::kLineEnd);
    lastStart_ = size_;
    if (int e = writeAll(fd_, line_)) {
      // A line written only in part is cut off again, so the journal holds whole lines.
      if (::ftruncate(fd_, lastStart_) != 0) return errno;
      return e;
    }
    size_ += static_cast<off_t>(line_.size());
    return 0;
  }

  int dropLast() override {
    if (::ftruncate(fd_, lastStart_) != 0) return errno;
    size_ = lastStart_;
    return 0;
  }

  int sync() override { return ::fdatasync(fd_) == 0 ? 0 : errno; }

 private:
  int fd_;
  off_t size_ = 0;
  off_t lastStart_ = 0;
  std::string line_;
};

int sysRenameNoReplace(int dirfd, const char* from, const char* to) {
  return ::syscall(SYS_renameat2, dirfd, from, dirfd, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Looks `name` up afresh, as the file system compares names. The kernel may keep an entry of
// a FUSE file system that ignores case under a spelling whose file has since been renamed;
// forcing the lookup through to the file system gets the answer as it is now. 0 or an errno.
int lookUp(int dirfd, const char* name, struct statx& st) {
  if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_TYPE | STATX_INO,
              &st) == 0) {
    return 0;
  }
  // A kernel older than statx answers ENOSYS; some container sandboxes refuse it with EPERM.
  if (errno != ENOSYS && errno != EPERM) return errno;
  struct stat plain;
  if (::fstatat(dirfd, name, &plain, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  st.stx_mode = static_cast<std::uint16_t>(plain.st_mode);
  st.stx_ino = plain.st_ino;
  st.stx_dev_major = major(plain.st_dev);
  st.stx_dev_minor = minor(plain.st_dev);
  return 0;
}

bool sameFile(const struct statx& a, const struct statx& b) {
  return a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor &&
         a.stx_ino == b.stx_ino;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Every name of the directory open as `dirfd`. A batch directory is open with O_PATH, which
// cannot be read itself, so the directory is opened for reading through it. 0 or an errno:
// EACCES for a directory that may be searched but not read.
int listDirectory(int dirfd, std::vector<std::string>& names) {
  int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  return closeReading(fd, readDirNames(fd, names));
}

// Whether the directory holds an entry spelled exactly `name`. Read only when a new name that
// differs from the old one in case alone is taken by a file numbered apart from the old one.
bool listsExactly(int dirfd, const std::string& name, int& err) {
  std::vector<std::string> names;
  err = listDirectory(dirfd, names);
  return err == 0 && holds(names, name);
}

// Whether `newName`, which differs from `oldName` in letter case only and is taken, is taken
// by the old file itself: the file system ignores case. The same file under both names says
// so at once. Some file systems ignore case yet number a file anew under each spelling
// (FUSE file systems without inode numbers of their own, FAT through fusefat among them):
// where the numbers differ, the new name is another file only if the directory lists it as
// spelled. A directory that cannot be listed cannot tell that apart: the new name then counts
// as another file's, and the rename fails as taken.
bool isOwnNameIgnoringCase(int dirfd, const std::string& oldName, const std::string& newName) {
  struct statx oldStat, newStat;
  if (lookUp(dirfd, oldName.c_str(), oldStat) != 0) return false;
  if (lookUp(dirfd, newName.c_str(), newStat) != 0) return false;
  if (newStat.stx_dev_major != oldStat.stx_dev_major ||
      newStat.stx_dev_minor != oldStat.stx_dev_minor) {
    return false;
  }
  if (sameFile(newStat, oldStat)) return true;
  if ((newStat.stx_mode & S_IFMT) != (oldStat.stx_mode & S_IFMT)) return false;
  int err = 0;
  bool listed = listsExactly(dirfd, newName, err);
  return !listed && err == 0;
}

detail::RenameSteps& systemSteps() {
  static detail::RenameSteps steps;
  return steps;
}

// Whether the kernel's protected hard links cannot be what refused a link to `name`: root
// may link any file, and an owner its own.
bool ownsFile(int dirfd, const char* name) {
  const uid_t me = ::geteuid();
  if (me == 0) return true;
  struct stat st;
  return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == me;
}

// One rename that never replaces, with the best method the file system has shown it supports.
int renameOnce(int dirfd, const char* from, const char* to, RenameMethod& method,
               detail::RenameSteps& steps) {
  while (true) {
    int e = steps.attempt(method, dirfd, from, to);
    // Only a link's EPERM depends on whose file it is; no other failure costs a lookup.
    const bool own = e == EPERM && method == RenameMethod::kLinkUnlink && ownsFile(dirfd, from);
    RenameMethod next = detail::methodAfter(method, e, own);
    if (next == method) return e;
    method = next;
  }
}

// Removes the empty file that reserved `name`, `reserved` as fstat saw it, but only while
// that entry is still the reservation: were the rename made after all although it failed,
// or another program's file put there since, removing the name would lose that file. Should
// the removal fail, an empty file is left behind and nothing is lost.
void dropReservation(int dirfd, const char* name, const struct stat* reserved) {
  struct stat now;
  if (reserved == nullptr || ::fstatat(dirfd, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (now.st_dev != reserved->st_dev || now.st_ino != reserved->st_ino) return;
  // Only the empty file or empty folder that was made here: rmdir takes no folder that has
  // been filled meanwhile.
  if (S_ISDIR(now.st_mode)) {
    int removed = ::unlinkat(dirfd, name, AT_REMOVEDIR);
    (void)removed;
    return;
  }
  if (!S_ISREG(now.st_mode) || now.st_size != 0) return;
  int removed = ::unlinkat(dirfd, name, 0);
  (void)removed;
}

// Reads back a case-only rename that the file system reported done, made in one step or,
// with `temp`, through that temporary name. A file system that ignores case may report a
// rename onto the file's own name done and change nothing, and a FUSE file system may answer
// for a step it never made. 0 when the directory holds the new name as spelled; otherwise
// kCaseNotKept, the file brought back from a temporary name left behind to its old name, or
// the errno of that last rename, which leaves the file under the temporary name.
int caseKept(int dirfd, const std::string& oldName, const std::string& newName,
             const std::string* temp, RenameMethod& method, detail::RenameSteps& steps) {
  struct statx newStat, oldStat, tempStat;
  const int newErr = lookUp(dirfd, newName.c_str(), newStat);
  const int oldErr = lookUp(dirfd, oldName.c_str(), oldStat);
  bool tempLeft = temp != nullptr && lookUp(dirfd, temp->c_str(), tempStat) == 0;
  // Where case is told apart, a lookup matches names byte for byte: the new name found and
  // the old one gone settle it without a listing.
  if (newErr == 0 && oldErr == ENOENT && !tempLeft) return 0;

  bool kept = false;
  std::vector<std::string> names;
  if (listDirectory(dirfd, names) == 0) {
    tempLeft = temp != nullptr && holds(names, *temp);
    kept = !tempLeft && holds(names, newName);
  } else {
    // A directory that may be searched but not read shows no spelling; only lookups are
    // left. Both names leading to the one file say that the file system ignores case. A
    // rename through the temporary name, now gone, gave the new name to an entry of another
    // name, so it cannot have kept the old spelling. A rename in one step onto a name that
    // the file already answered to may have changed nothing: it is not taken for done.
    kept = temp != nullptr && !tempLeft && newErr == 0 && oldErr == 0 && sameFile(oldStat, newStat);
  }
  if (kept) return 0;
  if (tempLeft) {
    if (int back = renameOnce(dirfd, temp->c_str(), oldName.c_str(), method, steps)) return back;
  }
  return kCaseNotKept;
}

}  // namespace

namespace detail {

RenameMethod methodAfter(RenameMethod method, int err, bool ownFile) {
  switch (method) {
    case RenameMethod::kNoReplaceFlag:
      // File systems without RENAME_NOREPLACE answer EINVAL; kernels without renameat2 ENOSYS.
      if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) return RenameMethod::kLinkUnlink;
      return method;
    case RenameMethod::kLinkUnlink:
      // File systems without hard links (FAT) answer EPERM, but so do protected hard links
      // for a file of someone else's that the process may not read and write: that EPERM is
      // the one file's failure, and the next file of the batch keeps the link method.
      if (err == EOPNOTSUPP || err == ENOSYS || (err == EPERM && ownFile)) {
        return RenameMethod::kReservedName;
      }
      return method;
    case RenameMethod::kReservedName:
      return method;
  }
  return method;
}

int RenameSteps::attempt(RenameMethod method, int dirfd, const char* from, const char* to) {
  switch (method) {
    case RenameMethod::kNoReplaceFlag:
      return sysRenameNoReplace(dirfd, from, to);
    case RenameMethod::kLinkUnlink:
      return linkUnlinkRename(dirfd, from, to);
    case RenameMethod::kReservedName:
      return reservedRename(dirfd, from, to);
  }
  return EINVAL;
}

int linkUnlinkRename(int dirfd, const char* from, const char* to) {
  if (::linkat(dirfd, from, dirfd, to, 0) != 0) return errno;  // EEXIST when `to` is taken
  if (::unlinkat(dirfd, from, 0) != 0) {
    int e = errno;
    // Both names now lead to the file. Taking the new one back leaves things as they were;
    // should even that fail, the file merely keeps two names and nothing is lost.
    int back = ::unlinkat(dirfd, to, 0);
    (void)back;
    return e;
  }
  return 0;
}

int reservedRename(int dirfd, const char* from, const char* to) {
  // O_EXCL: the kernel refuses a name that is taken by anything, a dangling link too, and
  // O_NOFOLLOW keeps a link from being followed to make a file elsewhere. From then on the
  // name is held: another program that creates it exclusively is refused, and the rename
  // replaces only this empty file. No retry on EINTR: a create that was interrupted may have
  // been made, and a second one would find the name taken by its own reservation.
  // The old file is looked for first: a name reserved for a file that is not there would be
  // refused as taken or not allowed instead of gone, and on a drive that ignores case the old
  // name would then find the reservation itself and "rename" it onto its own name.
  struct stat source;
  if (::fstatat(dirfd, from, &source, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  struct stat reserved;
  bool known = false;
  int e = 0;
  if (S_ISDIR(source.st_mode)) {
    // A folder can only take the place of an empty folder: the name is held by one.
    if (::mkdirat(dirfd, to, 0700) != 0) return errno;
    known = ::fstatat(dirfd, to, &reserved, AT_SYMLINK_NOFOLLOW) == 0;
  } else {
    int fd = ::openat(dirfd, to, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    known = ::fstat(fd, &reserved) == 0;
    e = ::close(fd) == 0 ? 0 : errno;
  }
  if (e == 0 && ::renameat(dirfd, from, dirfd, to) != 0) e = errno;
  // The reservation still under the new name after a rename reported done: the old name led to
  // the reservation itself (a drive that ignores case, whose driver still knew a spelling of a
  // file renamed away), so there was no file to rename.
  if (e == 0 && known) {
    struct stat now;
    if (::fstatat(dirfd, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == reserved.st_dev &&
        now.st_ino == reserved.st_ino) {
      e = ENOENT;
    }
  }
  if (e != 0) dropReservation(dirfd, to, known ? &reserved : nullptr);
  return e;
}

int renameNoReplace(int dirfd, const std::string& oldName, const std::string& newName,
                    RenameMethod& method, RenameSteps& steps) {
  if (!isPlainName(oldName) || !isPlainName(newName)) return EINVAL;
  if (oldName == newName) {
    // Nothing to do, but only for a file that is there.
    struct stat st;
    return ::fstatat(dirfd, oldName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }

  const bool caseOnly = lowerAscii(oldName) == lowerAscii(newName);
  int e = renameOnce(dirfd, oldName.c_str(), newName.c_str(), method, steps);
  if (e == 0 && caseOnly) return caseKept(dirfd, oldName, newName, nullptr, method, steps);
  if (e != EEXIST || !caseOnly) return e;

  // Where the file system ignores case, the new name "exists" because it is the old file
  // itself. Only then does the rename go through a temporary name.
  if (!isOwnNameIgnoringCase(dirfd, oldName, newName)) return EEXIST;
  static std::atomic<unsigned> counter{0};
  std::string temp = ".quorbix-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + ".tmp";
  if (int t = renameOnce(dirfd, oldName.c_str(), temp.c_str(), method, steps)) return t;
  if (int t = renameOnce(dirfd, temp.c_str(), newName.c_str(), method, steps)) {
    // The first step is reversed so no temporary name is left behind.
    if (int back = renameOnce(dirfd, temp.c_str(), oldName.c_str(), method, steps)) return back;
    return t;
  }
  return caseKept(dirfd, oldName, newName, &temp, method, steps);
}

}  // namespace detail

int renameNoReplace(int dirfd, const std::string& oldName, const std::string& newName) {
  RenameMethod method = RenameMethod::kNoReplaceFlag;
  return detail::renameNoReplace(dirfd, oldName, newName, method, systemSteps());
}

PosixBatchDir::PosixBatchDir(const std::string& dir) : PosixBatchDir(dir, systemSteps()) {}

PosixBatchDir::PosixBatchDir(const std::string& dir, detail::RenameSteps& steps) : steps_(steps) {
  // O_PATH needs no read permission: the renames need only search and write permission.
  fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  openErrno_ = fd_ < 0 ? errno : 0;
}

PosixBatchDir::~PosixBatchDir() {
  if (fd_ >= 0) ::close(fd_);
}

int PosixBatchDir::rename(const std::string& oldName, const std::string& newName) {
  if (fd_ < 0) return openErrno_;
  return detail::renameNoReplace(fd_, oldName, newName, method_, steps_);
}

// A name is copied into a string of its own for the system, which takes it ending in a NUL.
std::unique_ptr<LineReader> PosixFileOps::openRead(std::string_view name) {
  const std::string file(name);
  int fd = openFile(file, O_RDONLY);
  if (fd < 0) throw FileError(text::kOpOpeningForReading, shownPath(file), errno);
  return std::make_unique<PosixLineReader>(fd, shownPath(file));
}

std::unique_ptr<LineWriter> PosixFileOps::openWrite(std::string_view name) {
  std::string file(name);
  int fd = openFile(file, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) throw FileError(text::kOpCreating, shownPath(file), errno);
  return std::make_unique<PosixLineWriter>(fd, std::move(file));
}

std::unique_ptr<Journal> PosixFileOps::openJournal(std::string_view name) {
  const std::string file(name);
  int fd = openFile(file, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
  if (fd < 0) throw FileError(text::kOpCreating, shownPath(file), errno);
  return std::make_unique<PosixJournal>(fd);
}

std::unique_ptr<Journal> detail::journalOnFd(int fd) { return std::make_unique<PosixJournal>(fd); }

int PosixFileOps::appendLine(std::string_view name, std::string_view line) {
  int fd = openFile(std::string(name), O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return errno;
  std::string bytes(line);
  bytes.append(text::kLineEnd);
  struct stat st;
  off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  int e = writeAll(fd, bytes);
  // A line written only in part (a full disk) is cut off again, so the file keeps whole
  // lines and the next line is not glued onto a fragment.
  if (e != 0 && before >= 0 && ::ftruncate(fd, before) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e;
}

void PosixFileOps::writeWholeFile(const std::string& path, const std::vector<std::string>& lines) {
  const std::string shown = shownPath(path);
  // A path holding a NUL byte names no file: the system would see only the text before it.
  if (path.find('\0') != std::string::npos) throw FileError(text::kOpCreating, shown, EINVAL);

  // The new bytes go to a file of their own beside the target, so a full disk, a crash or a
  // power cut while they are written leaves the old file as it was; only the rename, which
  // the system makes at once or not at all, puts them in its place. In the same folder, the
  // rename never crosses file systems.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = folder + ".quorbix-save-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    // O_EXCL: never a file that is there already, nor one a link leads to.
    fd = openFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0) {
      int e = errno;
      if (e != EEXIST || attempt == 99) throw FileError(text::kOpCreating, shown, e);
    }
  }

  std::string_view operation = text::kOpWriting;
  int e = writeLines(fd, lines);
  // Durable before the rename: otherwise a power cut soon after it could leave the target
  // empty where the old file used to be.
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  // rename(2) replaces the entry at `path`: a symbolic link there is replaced itself, and the
  // file it leads to is left alone.
  if (e == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    e = errno;
    operation = text::kOpSaving;
  }
  if (e == 0) return;
  std::string reason = std::strerror(e);
  if (::unlink(temp.c_str()) != 0) {
    reason.append(text::kTempFileLeft)
        .append(shownPath(temp))
        .append(text::kTempFileLeftEnd)
        .append(std::strerror(errno));
  }
  throw FileError(operation, shown, reason);
}

std::string PosixFileOps::readChosenFile(const std::string& path, std::size_t limit) {
  const std::string shown = shownPath(path);
  if (path.find('\0') != std::string::npos)
    throw FileError(text::kOpOpeningForReading, shown, EINVAL);
  // O_NONBLOCK: opening a pipe that no program writes to would wait for one for good; O_NOCTTY:
  // a terminal chosen by mistake does not become the program's own.
  int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw FileError(text::kOpOpeningForReading, shown, errno);

  // Kind and size are looked at on the open file itself, so the file read is the one looked at.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    throw FileError(text::kOpReading, shown, closeReading(fd, e));
  }
  if (!S_ISREG(st.st_mode)) {
    // A directory reads as it always has: it cannot be read, as read(2) would say.
    int e = closeReading(fd, S_ISDIR(st.st_mode) ? EISDIR : 0);
    if (e != 0) throw FileError(text::kOpReading, shown, e);
    throw RefusedFile(Refusal::kNotRegular, text::kOpReading, shown, text::kNotRegularFile);
  }
  // A file too large is refused by its size alone, before a byte of it is read.
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    if (int e = closeReading(fd, 0)) throw FileError(text::kOpReading, shown, e);
    throw RefusedFile(Refusal::kTooLarge, text::kOpReading, shown, EFBIG);
  }

  // Room for one byte more than the size tells a file that grew after fstat; none is ever read
  // past `limit` and that one byte.
  const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
  std::string bytes(std::min(static_cast<std::size_t>(st.st_size) + 1, most), '\0');
  std::size_t got = 0;
  while (true) {
    if (got == bytes.size()) {
      if (got == most) break;
      bytes.resize(std::min(most, bytes.size() * 2));
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      throw FileError(text::kOpReading, shown, closeReading(fd, e));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (int e = closeReading(fd, 0)) throw FileError(text::kOpReading, shown, e);
  if (got > limit) throw RefusedFile(Refusal::kTooLarge, text::kOpReading, shown, EFBIG);
  bytes.resize(got);
  return bytes;
}

bool PosixFileOps::remove(std::string_view name) {
  return ::unlink(std::string(name).c_str()) == 0;
}

bool PosixFileOps::exists(std::string_view name) {
  struct stat st;
  return ::lstat(std::string(name).c_str(), &st) == 0;
}

bool PosixFileOps::isDirectory(const std::string& path) {
  // A path holding a NUL byte names no file: the system would see only the text before it.
  if (path.find('\0') != std::string::npos) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PosixFileOps::currentDir() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw FileError(text::kOpReadingCurrentDir, ".", errno);
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

void PosixFileOps::setCurrentDir(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) throw FileError(text::kOpChangingDir, dir, errno);
}

std::unique_ptr<BatchDir> PosixFileOps::openBatchDir(const std::string& dir) {
  return std::make_unique<PosixBatchDir>(dir);
}

}  // namespace quorbix
