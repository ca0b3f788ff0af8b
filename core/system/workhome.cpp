// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/workhome.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

int makeDirs(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  std::size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (int e = makeDirs(dir.substr(0, slash))) return e;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  if (::stat(dir.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

namespace {

// Whether new files can be written in `dir`: 0 or the errno a working file would meet.
int writable(const std::string& dir) {
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return errno;
  struct statvfs fs;
  if (::statvfs(dir.c_str(), &fs) != 0) return 0;  // nothing more to learn; writing will tell
  if ((fs.f_flag & ST_RDONLY) != 0) return EROFS;
  // A full disk takes no working file, though an empty one could still be created.
  if (fs.f_bavail == 0) return ENOSPC;
  return 0;
}

}  // namespace

std::string stateBase(const char* xdgStateHome, const char* home) {
  if (absolute(xdgStateHome)) return std::string(xdgStateHome) + "/quorbix";
  const char* dir = home;
  if (!absolute(dir)) {
    const passwd* pw = ::getpwuid(::getuid());
    dir = pw != nullptr && absolute(pw->pw_dir) ? pw->pw_dir : "";
  }
  std::string user(dir);
  while (!user.empty() && user.back() == '/') user.pop_back();
  return user + "/.local/state/quorbix";
}

WorkHome WorkHome::claim(const std::string& base) {
  if (int e = makeDirs(base)) return WorkHome(base, 0, -1, e);
  if (int e = writable(base)) return WorkHome(base, 0, -1, e);
  for (int n = 1;; ++n) {
    // The lock is held on the numbered directory itself: there is no lock file that could be
    // deleted from under a running program, letting a second one take the same number. flock
    // is dropped by the kernel when the process ends, however it ends.
    const std::string dir = base + "/" + std::to_string(n);
    if (int e = makeDirs(dir)) return WorkHome(dir, 0, -1, e);
    // O_NOFOLLOW: a link in the home's place would send the working files elsewhere.
    int fd;
    do {
      fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return WorkHome(dir, 0, -1, errno);
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int e = errno;
      const int closed = ::close(fd) == 0 ? 0 : errno;
      if (e != EWOULDBLOCK) return WorkHome(dir, 0, -1, e);
      if (closed != 0) return WorkHome(dir, 0, -1, closed);
      continue;  // another running program's home
    }
    return WorkHome(dir, n, fd, writable(dir));
  }
}

WorkHome::WorkHome(std::string dir, int number, int lockFd, int error)
    : dir_(std::move(dir)), number_(number), lockFd_(lockFd), error_(error) {}

WorkHome::WorkHome(WorkHome&& other) noexcept
    : dir_(std::move(other.dir_)),
      number_(other.number_),
      lockFd_(other.lockFd_),
      error_(other.error_) {
  other.lockFd_ = -1;
}

WorkHome::~WorkHome() {
  // Closing drops the lock: the number is free for the next program.
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool WorkHome::enter() {
  // Through the locked directory itself, so the home entered is the one held even if its
  // name has since been given to another directory.
  if (error_ == 0 && ::fchdir(lockFd_) != 0) error_ = errno;
  return error_ == 0;
}

std::string WorkHome::problem() const {
  return joined({text::kNoWorkHome, dir_, text::kCr, std::strerror(error_), text::kCr,
                 text::kNoWorkHomeHint});
}

}  // namespace quorbix
