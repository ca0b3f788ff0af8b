// SPDX-License-Identifier: GPL-3.0-or-later
// A file-system image of a few MiB, made in a test's temporary directory and mounted through
// FUSE there, as memory cards, USB sticks and Windows disks often reach a Linux desktop.
#pragma once

#include <stdexcept>
#include <string>

namespace quorbix::test {

enum class ImageKind {
  kFat,               // mkfs.vfat, mounted read-write by fusefat: ignores case, no hard links
  kNtfs,              // mkntfs, mounted by ntfs-3g: hard links, case kept apart (POSIX names)
  kNtfsIgnoringCase,  // mkntfs, mounted by lowntfs-3g -o ignore_case: lists names lower-cased
  kExfat,  // mkfs.exfat on a loop device, mounted by exfat-fuse as a disk ("fuseblk"): ignores
           // case by the upcase table, keeps the case given, no hard links
};

// Whether this system can mount FUSE file systems at all.
bool fuseAvailable();

// The image cannot be had here at all: a tool it needs is not installed, or no loop device
// can be attached (an ordinary user). The tests that need it are skipped.
struct ImageUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The image `dir`/NAME.img mounted at `dir`/NAME; unmounted again when the object goes, also
// when the test failed, and then its loop device detached. Throws ImageUnavailable as above,
// and std::runtime_error, with the tool's own message, when the image cannot be made or
// mounted.
class FuseImage {
 public:
  FuseImage(const std::string& dir, ImageKind kind);
  ~FuseImage();
  FuseImage(const FuseImage&) = delete;
  FuseImage& operator=(const FuseImage&) = delete;

  const std::string& mountPoint() const { return mountPoint_; }

 private:
  void mount(ImageKind kind, const std::string& image, const std::string& log);
  void unmount();
  // The loop device under `image`; throws ImageUnavailable when none can be attached.
  void attachLoop(const std::string& image);
  void detachLoop();

  std::string dir_;
  std::string mountPoint_;
  std::string loop_;  // the loop device the image is attached to, if any
  bool mounted_ = false;
};

}  // namespace quorbix::test
