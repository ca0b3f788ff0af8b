// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuseimage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorbix::test {

namespace {

constexpr off_t kImageBytes = 8 << 20;

// Runs a tool and waits for it; its output goes to `log`. The exit status, or -1.
int run(const std::vector<std::string>& argv, const std::string& log) {
  // The tools that make file systems live in the system's sbin, which a user's PATH may lack.
  const char* path = std::getenv("PATH");
  std::string searched = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 0);
    ::setenv("PATH", searched.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

[[noreturn]] void fail(const std::string& what, const std::string& log) {
  throw std::runtime_error(what + ": " + contents(log));
}

dev_t deviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

// The device must open, not only exist: an ordinary user often may not open it.
bool fuseAvailable() {
  int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

FuseImage::FuseImage(const std::string& dir, ImageKind kind) : dir_(dir) {
  const char* name = kind == ImageKind::kFat ? "fat" : "ntfs";
  const std::string image = dir + "/" + name + ".img";
  const std::string log = dir + "/" + name + ".log";
  mountPoint_ = dir + "/" + name;

  int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || ::ftruncate(fd, kImageBytes) != 0) {
    throw std::runtime_error("Creating " + image + ": " + std::strerror(errno));
  }
  ::close(fd);
  if (::mkdir(mountPoint_.c_str(), 0755) != 0) {
    throw std::runtime_error("Creating " + mountPoint_ + ": " + std::strerror(errno));
  }

  std::vector<std::string> make, mount;
  switch (kind) {
    case ImageKind::kFat:
      make = {"mkfs.vfat", "-n", "CARD", image};
      mount = {"fusefat", "-o", "rw+", image, mountPoint_};
      break;
    case ImageKind::kNtfs:
      make = {"mkntfs", "-F", "-f", "-q", "-L", "DISK", image};
      mount = {"ntfs-3g", image, mountPoint_};
      break;
    case ImageKind::kNtfsIgnoringCase:
      make = {"mkntfs", "-F", "-f", "-q", "-L", "DISK", image};
      mount = {"lowntfs-3g", "-o", "ignore_case", image, mountPoint_};
      break;
  }
  if (run(make, log) != 0) fail("Making the file system with " + make[0], log);
  // The tools return once the file system is mounted and serve it from the background.
  if (run(mount, log) != 0) fail("Mounting " + image + " with " + mount[0], log);
  if (deviceOf(mountPoint_) == deviceOf(dir)) fail(mount[0] + " mounted nothing", log);
}

FuseImage::~FuseImage() {
  const std::string log = dir_ + "/umount.log";
  if (run({"fusermount", "-u", mountPoint_}, log) == 0) return;
  if (run({"umount", mountPoint_}, log) == 0) return;
  // Something still holds the file system: detached, so the temporary directory can go.
  if (run({"umount", "-l", mountPoint_}, log) != 0) {
    (void)run({"fusermount", "-uz", mountPoint_}, log);
  }
}

}  // namespace quorbix::test
