// SPDX-License-Identifier: GPL-3.0-or-later
#include "workhome.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "texts.h"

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
    // The lock lives beside the numbered directory, so the file list of that directory never
    // sees it; flock is dropped by the kernel when the process ends, however it ends.
    const std::string lockName = base + "/" + std::to_string(n) + ".lock";
    int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return WorkHome(base, 0, -1, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) continue;
      return WorkHome(lockName, 0, -1, e);
    }
    const std::string dir = base + "/" + std::to_string(n);
    int e = makeDirs(dir);
    if (e == 0) e = writable(dir);
    return WorkHome(dir, n, fd, e);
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
  if (error_ == 0 && ::chdir(dir_.c_str()) != 0) error_ = errno;
  return error_ == 0;
}

std::string WorkHome::problem() const {
  return std::string(text::kNoWorkHome) + dir_ + std::string(text::kCr) + std::strerror(error_) +
         std::string(text::kCr) + std::string(text::kNoWorkHomeHint);
}

}  // namespace quorbix
