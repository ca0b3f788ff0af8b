// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuseimage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "testfiles.h"

namespace quorbix::test {

namespace {

constexpr off_t kImageBytes = 8 << 20;

[[noreturn]] void fail(const std::string& what, const std::string& log) {
  throw std::runtime_error(what + ": " + readFile(log));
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
  if (runTool(make, log) != 0) fail("Making the file system with " + make[0], log);
  // The tools return once the file system is mounted and serve it from the background.
  if (runTool(mount, log) != 0) fail("Mounting " + image + " with " + mount[0], log);
  if (deviceOf(mountPoint_) == deviceOf(dir)) fail(mount[0] + " mounted nothing", log);
}

FuseImage::~FuseImage() {
  const std::string log = dir_ + "/umount.log";
  if (runTool({"fusermount", "-u", mountPoint_}, log) == 0) return;
  if (runTool({"umount", mountPoint_}, log) == 0) return;
  // Something still holds the file system: detached, so the temporary directory can go.
  if (runTool({"umount", "-l", mountPoint_}, log) != 0) {
    (void)runTool({"fusermount", "-uz", mountPoint_}, log);
  }
}

}  // namespace quorbix::test
