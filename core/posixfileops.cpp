#include "posixfileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fileerror.h"
#include "names.h"
#include "texts.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quorbix {

namespace {

// Working files are read and written in chunks of this size: a batch of 32767 names needs
// only a few system calls per file, while a small batch touches no more memory than it fills.
constexpr std::size_t kChunk = 1 << 18;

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

// Copies `n` bytes. Most pieces of a working-file line are a few bytes long, where a call of
// memcpy with a varying length costs more than the copy itself.
inline void copyBytes(char* out, const char* in, std::size_t n) {
  if (n > 32) {
    std::memcpy(out, in, n);
  } else if (n > 16) {
    char head[16], tail[16];
    std::memcpy(head, in, 16);
    std::memcpy(tail, in + n - 16, 16);
    std::memcpy(out, head, 16);
    std::memcpy(out + n - 16, tail, 16);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n > 0) {
    out[0] = in[0];
    out[n / 2] = in[n / 2];
    out[n - 1] = in[n - 1];
  }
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

// The first CR or LF from `p` on. The chunk is followed by CRs, so the search needs no
// bounds and always stops, at the latest on the first of them.
const char* findLineEnd(const char* p) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (true) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (ends != 0) return p + std::countr_zero(ends);
    p += 16;
  }
#else
  while (*p != '\r' && *p != '\n') ++p;
  return p;
#endif
}

// Reads the working files' line form straight out of its buffer: the same rules as
// LineSplitter, and a line is copied only when it runs on from one chunk into the next.
class PosixLineReader : public LineReader {
 public:
  PosixLineReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) { markEnd(); }
  ~PosixLineReader() override { ::close(fd_); }  // read-only: nothing can be lost on close

  bool nextView(std::string_view& line) override {
    // A line that ends inside the chunk, the usual case, is handed out where it lies. A CR
    // last in the chunk leaves skipLf_ set, and with it the chunk used up: that case, like
    // a line still open at the chunk's end, takes the slow way.
    const char* from = buf_ + pos_;
    const char* at = findLineEnd(from);
    if (at == buf_ + end_) return nextAcross(line);
    line = std::string_view(from, static_cast<std::size_t>(at - from));
    pos_ = static_cast<std::size_t>(at - buf_) + 1;
    if (*at == '\r') takeLf();
    return true;
  }

 private:
  // A line that is open at the end of the chunk: gathered in `carry_` over as many chunks as
  // it takes, or the end of the file. Kept out of nextView, which stays small.
  [[gnu::noinline]] bool nextAcross(std::string_view& line) {
    carry_.clear();
    bool begun = false;  // bytes of a line have been seen since the last line end
    while (true) {
      if (pos_ == end_) {
        if (!fill()) {
          line = carry_;
          return begun;
        }
        if (skipLf_) {
          skipLf_ = false;
          if (buf_[0] == '\n') pos_ = 1;
          continue;
        }
      }
      const char* from = buf_ + pos_;
      const char* at = findLineEnd(from);
      carry_.append(from, static_cast<std::size_t>(at - from));
      if (at == buf_ + end_) {
        pos_ = end_;
        begun = true;
        continue;
      }
      line = carry_;
      pos_ = static_cast<std::size_t>(at - buf_) + 1;
      if (*at == '\r') takeLf();
      return true;
    }
  }

  // After a CR at pos_ - 1: an LF right after it belongs to this line end, also when it
  // comes first in the next chunk.
  // The end marks make buf_[end_] a CR, so the LF test needs no bounds check of its own.
  void takeLf() {
    if (buf_[pos_] == '\n') {
      ++pos_;
    } else if (pos_ == end_) {
      skipLf_ = true;
    }
  }

  // Reads the next chunk; false at the end of the file.
  bool fill() {
    while (true) {
      ssize_t n = ::read(fd_, buf_, kChunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError("Reading", shownPath(name_), errno);
      }
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      markEnd();
      return n > 0;
    }
  }

  void markEnd() { std::memset(buf_ + end_, '\r', kPad); }

  static constexpr std::size_t kPad = 16;  // one search step past the chunk's last byte

  int fd_;
  std::string name_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool skipLf_ = false;
  std::string carry_;
  char buf_[kChunk + kPad];
};

class PosixLineWriter : public LineWriter {
 public:
  PosixLineWriter(int fd, std::string name)
      : fd_(fd),
        name_(std::move(name)),
        capacity_(kChunk + 512),
        buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}
  // Reached without close() only while an error unwinds: that error is the one reported.
  ~PosixLineWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void writeLine(std::string_view line) override {
    std::size_t size = line.size() + text::kLineEnd.size();
    if (capacity_ - used_ < size) [[unlikely]] {
      grow(used_ + size, used_);
    }
    char* out = buffer_.get() + used_;
    copyBytes(out, line.data(), line.size());
    std::memcpy(out + line.size(), text::kLineEnd.data(), text::kLineEnd.size());
    used_ += size;
    if (used_ >= kChunk) [[unlikely]] {
      flush();
    }
  }

  void writeLinePieces(std::span<const std::string_view> pieces) override {
    // One pass: each piece is checked against the room left, the line end's bytes kept free.
    char* out = buffer_.get() + used_;
    for (std::string_view piece : pieces) {
      if (piece.size() > room(out)) [[unlikely]] {
        out = growAt(out, piece.size());
      }
      copyBytes(out, piece.data(), piece.size());
      out += piece.size();
    }
    std::memcpy(out, text::kLineEnd.data(), text::kLineEnd.size());
    used_ = static_cast<std::size_t>(out - buffer_.get()) + text::kLineEnd.size();
    if (used_ >= kChunk) [[unlikely]] {
      flush();
    }
  }

  void close() override {
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("Writing", shownPath(name_), errno);
  }

 private:
  // The room for line text from `out` on, the line end's bytes kept free.
  std::size_t room(const char* out) const {
    return capacity_ - text::kLineEnd.size() - static_cast<std::size_t>(out - buffer_.get());
  }

  // Makes room for `more` bytes of line text at `out`, the line begun so far kept.
  char* growAt(char* out, std::size_t more) {
    std::size_t begun = static_cast<std::size_t>(out - buffer_.get());
    grow(begun + more + text::kLineEnd.size(), begun);
    return buffer_.get() + begun;
  }

  // Only a line longer than the slack past a chunk gets here; the first `keep` bytes stay.
  [[gnu::noinline]] void grow(std::size_t needed, std::size_t keep) {
    std::size_t capacity = std::max(needed, capacity_ * 2);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), buffer_.get(), keep);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }

  [[gnu::noinline]] void flush() {
    if (int e = writeAll(fd_, {buffer_.get(), used_})) {
      throw FileError("Writing", shownPath(name_), e);
    }
    used_ = 0;
  }

  int fd_;
  std::string name_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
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

// Whether the directory holds an entry spelled exactly `name`. Read only when a new name that
// differs from the old one in case alone is taken by a file numbered apart from the old one.
bool listsExactly(int dirfd, const std::string& name, int& err) {
  int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    err = errno;
    ::close(fd);
    return false;
  }
  bool found = false;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    if (name == e->d_name) {
      found = true;
      break;
    }
  }
  err = found ? 0 : errno;
  ::closedir(dir);
  return found;
}

// Whether `newName`, which differs from `oldName` in letter case only and is taken, is taken
// by the old file itself: the file system ignores case. The same file under both names says
// so at once. Some file systems ignore case yet number a file anew under each spelling
// (FUSE file systems without inode numbers of their own, FAT through fusefat among them):
// where the numbers differ, the new name is another file only if the directory lists it as
// spelled.
bool isOwnNameIgnoringCase(int dirfd, const std::string& oldName, const std::string& newName) {
  struct statx oldStat, newStat;
  if (lookUp(dirfd, oldName.c_str(), oldStat) != 0) return false;
  if (lookUp(dirfd, newName.c_str(), newStat) != 0) return false;
  if (newStat.stx_dev_major != oldStat.stx_dev_major ||
      newStat.stx_dev_minor != oldStat.stx_dev_minor) {
    return false;
  }
  if (newStat.stx_ino == oldStat.stx_ino) return true;
  if ((newStat.stx_mode & S_IFMT) != (oldStat.stx_mode & S_IFMT)) return false;
  int err = 0;
  bool listed = listsExactly(dirfd, newName, err);
  return !listed && err == 0;
}

detail::RenameSteps& systemSteps() {
  static detail::RenameSteps steps;
  return steps;
}

// One rename that never replaces, with the best method the file system has shown it supports.
int renameOnce(int dirfd, const char* from, const char* to, RenameMethod& method,
               detail::RenameSteps& steps) {
  while (true) {
    int e = steps.attempt(method, dirfd, from, to);
    RenameMethod next = detail::methodAfter(method, e);
    if (next == method) return e;
    method = next;
  }
}

}  // namespace

namespace detail {

RenameMethod methodAfter(RenameMethod method, int err) {
  switch (method) {
    case RenameMethod::kNoReplaceFlag:
      // File systems without RENAME_NOREPLACE answer EINVAL; kernels without renameat2 ENOSYS.
      if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) return RenameMethod::kLinkUnlink;
      return method;
    case RenameMethod::kLinkUnlink:
      // File systems without hard links (FAT) answer EPERM.
      if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) return RenameMethod::kCheckedRename;
      return method;
    case RenameMethod::kCheckedRename:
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
    case RenameMethod::kCheckedRename:
      return checkedRename(dirfd, from, to);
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

int checkedRename(int dirfd, const char* from, const char* to) {
  // Only the lookup of the new name comes before the rename, and nothing between them: the
  // narrowest window this method can have. Another program that creates the same name in
  // that instant is not guarded against. A placeholder made under the new name first would
  // close the window, but a crash could leave it behind as a stray file.
  struct statx st;
  int e = lookUp(dirfd, to, st);
  if (e == 0) return EEXIST;
  if (e != ENOENT) return e;
  return ::renameat(dirfd, from, dirfd, to) == 0 ? 0 : errno;
}

int renameNoReplace(int dirfd, const std::string& oldName, const std::string& newName,
                    RenameMethod& method, RenameSteps& steps) {
  if (!isPlainName(oldName) || !isPlainName(newName)) return EINVAL;
  if (oldName == newName) {
    // Nothing to do, but only for a file that is there.
    struct stat st;
    return ::fstatat(dirfd, oldName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }

  int e = renameOnce(dirfd, oldName.c_str(), newName.c_str(), method, steps);
  if (e != EEXIST || lowerAscii(oldName) != lowerAscii(newName)) return e;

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
  return 0;
}

}  // namespace detail

int renameNoReplace(int dirfd, const std::string& oldName, const std::string& newName) {
  RenameMethod method = RenameMethod::kNoReplaceFlag;
  return detail::renameNoReplace(dirfd, oldName, newName, method, systemSteps());
}

PosixBatchDir::PosixBatchDir(const std::string& dir) : PosixBatchDir(dir, systemSteps()) {}

PosixBatchDir::PosixBatchDir(const std::string& dir, detail::RenameSteps& steps) : steps_(steps) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  openErrno_ = fd_ < 0 ? errno : 0;
}

PosixBatchDir::~PosixBatchDir() {
  if (fd_ >= 0) ::close(fd_);
}

int PosixBatchDir::rename(const std::string& oldName, const std::string& newName) {
  if (fd_ < 0) return openErrno_;
  return detail::renameNoReplace(fd_, oldName, newName, method_, steps_);
}

std::unique_ptr<LineReader> PosixFileOps::openRead(const std::string& name) {
  int fd = openFile(name, O_RDONLY);
  if (fd < 0) throw FileError("Opening for reading", shownPath(name), errno);
  return std::make_unique<PosixLineReader>(fd, name);
}

std::unique_ptr<LineWriter> PosixFileOps::openWrite(const std::string& name) {
  int fd = openFile(name, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) throw FileError("Creating", shownPath(name), errno);
  return std::make_unique<PosixLineWriter>(fd, name);
}

std::unique_ptr<Journal> PosixFileOps::openJournal(const std::string& name) {
  int fd = openFile(name, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
  if (fd < 0) throw FileError("Creating", shownPath(name), errno);
  return std::make_unique<PosixJournal>(fd);
}

int PosixFileOps::appendLine(const std::string& name, std::string_view line) {
  int fd = openFile(name, O_WRONLY | O_CREAT | O_APPEND);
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

bool PosixFileOps::remove(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool PosixFileOps::exists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

bool PosixFileOps::isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PosixFileOps::currentDir() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw FileError("Reading the current directory", ".", errno);
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

void PosixFileOps::setCurrentDir(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) throw FileError("Changing to the directory", dir, errno);
}

std::unique_ptr<BatchDir> PosixFileOps::openBatchDir(const std::string& dir) {
  return std::make_unique<PosixBatchDir>(dir);
}

}  // namespace quorbix
