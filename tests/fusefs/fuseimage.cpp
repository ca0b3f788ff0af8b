// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuseimage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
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

// Whether `tool` is installed where runTool looks for it: the PATH and the system's sbin.
bool installed(const std::string& tool) {
  const char* path = std::getenv("PATH");
  const std::string searched = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
  std::string_view rest = searched;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    if (entry.empty()) continue;
    if (::access((std::string(entry) + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

const char* nameOf(ImageKind kind) {
  switch (kind) {
    case ImageKind::kFat:
      return "fat";
    case ImageKind::kNtfs:
    case ImageKind::kNtfsIgnoringCase:
      return "ntfs";
    case ImageKind::kExfat:
      return "exfat";
  }
  return "image";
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
  const std::string name = nameOf(kind);
  const std::string image = dir + "/" + name + ".img";
  const std::string log = dir + "/" + name + ".log";
  mountPoint_ = dir + "/" + name;
  try {
    mount(kind, image, log);
  } catch (...) {
    // No destructor runs for an object that was never made: what was done is undone here.
    unmount();
    detachLoop();
    throw;
  }
}

void FuseImage::mount(ImageKind kind, const std::string& image, const std::string& log) {
  if (kind == ImageKind::kExfat) {
    for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"}) {
      if (!installed(tool)) {
        throw ImageUnavailable(std::string(tool) +
                               " is not installed (Debian exfatprogs, exfat-fuse, mount)");
      }
    }
  }
  int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || ::ftruncate(fd, kImageBytes) != 0) {
    throw std::runtime_error("Creating " + image + ": " + std::strerror(errno));
  }
  ::close(fd);
  if (::mkdir(mountPoint_.c_str(), 0755) != 0) {
    throw std::runtime_error("Creating " + mountPoint_ + ": " + std::strerror(errno));
  }

  // Both FUSE drivers that ignore case number a file anew under each spelling, and the kernel
  // keeps a spelling it looked up for a second after the file was renamed under another: a
  // batch that comes back to that spelling within the second then finds a file that has gone.
  // The drives are mounted without that memory, so each test sees the drive as it is.
  const std::string noCache = "entry_timeout=0,negative_timeout=0,attr_timeout=0";
  std::vector<std::string> make, mount;
  switch (kind) {
    case ImageKind::kFat:
      make = {"mkfs.vfat", "-n", "CARD", image};
      mount = {"fusefat", "-o", "rw+," + noCache, image, mountPoint_};
      break;
    case ImageKind::kNtfs:
      make = {"mkntfs", "-F", "-f", "-q", "-L", "DISK", image};
      mount = {"ntfs-3g", image, mountPoint_};
      break;
    case ImageKind::kNtfsIgnoringCase:
      make = {"mkntfs", "-F", "-f", "-q", "-L", "DISK", image};
      mount = {"lowntfs-3g", "-o", "ignore_case", image, mountPoint_};
      break;
    case ImageKind::kExfat:
      make = {"mkfs.exfat", "-L", "CARD", image};
      // exfat-fuse serves block devices only, as a stick is one.
      mount = {"mount.exfat-fuse", "-o", noCache, "", mountPoint_};
      break;
  }
  if (runTool(make, log) != 0) fail("Making the file system with " + make[0], log);
  if (kind == ImageKind::kExfat) {
    attachLoop(image);
    mount[3] = loop_;
  }
  // The tools return once the file system is mounted and serve it from the background.
  if (runTool(mount, log) != 0) fail("Mounting " + image + " with " + mount[0], log);
  mounted_ = true;
  if (deviceOf(mountPoint_) == deviceOf(dir_)) fail(mount[0] + " mounted nothing", log);
}

void FuseImage::attachLoop(const std::string& image) {
  const std::string shown = dir_ + "/loop";
  if (runTool({"losetup", "-f", "--show", image}, shown) != 0) {
    throw ImageUnavailable("no loop device for " + image + ": " + readFile(shown));
  }
  loop_ = readFile(shown);
  while (!loop_.empty() && (loop_.back() == '\n' || loop_.back() == '\r')) loop_.pop_back();
  if (!loop_.starts_with("/dev/")) {
    const std::string said = loop_;
    loop_.clear();
    throw std::runtime_error("losetup named no loop device for " + image + ": " + said);
  }
}

void FuseImage::unmount() {
  if (!mounted_) return;
  mounted_ = false;
  const std::string log = dir_ + "/umount.log";
  if (runTool({"fusermount", "-u", mountPoint_}, log) == 0) return;
  if (runTool({"umount", mountPoint_}, log) == 0) return;
  // Something still holds the file system: detached, so the temporary directory can go.
  if (runTool({"umount", "-l", mountPoint_}, log) != 0) {
    (void)runTool({"fusermount", "-uz", mountPoint_}, log);
  }
}

// After the unmount, which for a file system on a block device returns once its driver has
// written everything back. A device still held (a lazy unmount) is detached by the kernel
// when the last user lets it go.
void FuseImage::detachLoop() {
  if (loop_.empty()) return;
  (void)runTool({"losetup", "-d", loop_}, dir_ + "/losetup.log");
  loop_.clear();
}

FuseImage::~FuseImage() {
  unmount();
  detachLoop();
}

}  // namespace quorbix::test
