#include "posixfileops.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fileerror.h"
#include "names.h"
#include "texts.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quorbix {

namespace {

constexpr std::size_t kChunk = 1 << 16;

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

// Reads the working files' line form straight out of its buffer into the caller's string,
// whose capacity is reused line after line: the same rules as LineSplitter, without a string
// made per line.
class PosixLineReader : public LineReader {
 public:
  PosixLineReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixLineReader() override { ::close(fd_); }  // read-only: nothing can be lost on close

  bool next(std::string& line) override {
    line.clear();
    bool begun = false;  // bytes of a line have been seen since the last line end
    while (true) {
      if (pos_ == end_ && !fill()) return begun;
      if (skipLf_) {
        skipLf_ = false;
        if (buf_[pos_] == '\n') {
          ++pos_;
          continue;
        }
      }
      const char* from = buf_ + pos_;
      const char* stop = buf_ + end_;
      // The next CR is looked for once and kept, so a file with LF line ends is not searched
      // to the end of the chunk again for every line; an LF is looked for only up to it.
      if (crAt_ == kUnknown || crAt_ < pos_) {
        const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(stop - from));
        crAt_ =
            cr == nullptr ? end_ : static_cast<std::size_t>(static_cast<const char*>(cr) - buf_);
      }
      const char* at = buf_ + crAt_;
      if (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(at - from))) {
        at = static_cast<const char*>(lf);
      }
      line.append(from, static_cast<std::size_t>(at - from));
      if (at == stop) {
        pos_ = end_;
        begun = true;
        continue;
      }
      skipLf_ = *at == '\r';  // an LF right after a CR belongs to this line end
      pos_ = static_cast<std::size_t>(at - buf_) + 1;
      return true;
    }
  }

 private:
  // Reads the next chunk; false at the end of the file.
  bool fill() {
    while (true) {
      ssize_t n = ::read(fd_, buf_, sizeof buf_);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw FileError("Reading", shownPath(name_), errno);
      }
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      crAt_ = kUnknown;
      return n > 0;
    }
  }

  int fd_;
  std::string name_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::size_t crAt_ = kUnknown;  // position of the next CR in the chunk, end_ when none
  bool skipLf_ = false;
  char buf_[kChunk];
};

class PosixLineWriter : public LineWriter {
 public:
  PosixLineWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    buffer_.reserve(kChunk + 512);
  }
  // Reached without close() only while an error unwinds: that error is the one reported.
  ~PosixLineWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void writeLine(std::string_view line) override {
    buffer_.append(line).append(text::kLineEnd);
    if (buffer_.size() >= kChunk) flush();
  }

  void close() override {
    flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("Writing", shownPath(name_), errno);
  }

 private:
  void flush() {
    if (int e = writeAll(fd_, buffer_)) throw FileError("Writing", shownPath(name_), e);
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

class PosixBatchDir : public BatchDir {
 public:
  explicit PosixBatchDir(const std::string& dir) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    openErrno_ = fd_ < 0 ? errno : 0;
  }
  ~PosixBatchDir() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int rename(const std::string& oldName, const std::string& newName) override {
    if (fd_ < 0) return openErrno_;
    return renameNoReplace(fd_, oldName, newName);
  }

 private:
  int fd_ = -1;
  int openErrno_ = 0;
};

int sysRenameNoReplace(int dirfd, const char* from, const char* to) {
  return ::syscall(SYS_renameat2, dirfd, from, dirfd, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

}  // namespace

namespace detail {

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

int renameOnce(int dirfd, const char* from, const char* to) {
  int e = sysRenameNoReplace(dirfd, from, to);
  // File systems without RENAME_NOREPLACE answer EINVAL; kernels without renameat2 ENOSYS.
  if (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP) return linkUnlinkRename(dirfd, from, to);
  return e;
}

}  // namespace detail

int renameNoReplace(int dirfd, const std::string& oldName, const std::string& newName) {
  if (!isPlainName(oldName) || !isPlainName(newName)) return EINVAL;
  struct stat oldStat;
  if (oldName == newName) {
    // Nothing to do, but only for a file that is there.
    return ::fstatat(dirfd, oldName.c_str(), &oldStat, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }

  int e = detail::renameOnce(dirfd, oldName.c_str(), newName.c_str());
  if (e != EEXIST || lowerAscii(oldName) != lowerAscii(newName)) return e;

  // Where the file system ignores case, the new name "exists" because it is the old file
  // itself. Only then does the rename go through a temporary name.
  struct stat newStat;
  if (::fstatat(dirfd, oldName.c_str(), &oldStat, AT_SYMLINK_NOFOLLOW) != 0) return EEXIST;
  if (::fstatat(dirfd, newName.c_str(), &newStat, AT_SYMLINK_NOFOLLOW) != 0) return EEXIST;
  if (newStat.st_dev != oldStat.st_dev || newStat.st_ino != oldStat.st_ino) return EEXIST;
  static std::atomic<unsigned> counter{0};
  std::string temp = ".quorbix-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + ".tmp";
  if (int t = detail::renameOnce(dirfd, oldName.c_str(), temp.c_str())) return t;
  if (int t = detail::renameOnce(dirfd, temp.c_str(), newName.c_str())) {
    // The first step is reversed so no temporary name is left behind.
    if (int back = detail::renameOnce(dirfd, temp.c_str(), oldName.c_str())) return back;
    return t;
  }
  return 0;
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
