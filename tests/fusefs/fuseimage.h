// SPDX-License-Identifier: GPL-3.0-or-later
// A file-system image of a few MiB, made in a test's temporary directory and mounted through
// FUSE there, as memory cards, USB sticks and Windows disks often reach a Linux desktop.
#pragma once

#include <string>

namespace quorbix::test {

enum class ImageKind {
  kFat,              // mkfs.vfat, mounted read-write by fusefat: ignores case, no hard links
  kNtfs,             // mkntfs, mounted by ntfs-3g: hard links, case kept apart (POSIX names)
  kNtfsIgnoringCase  // mkntfs, mounted by lowntfs-3g -o ignore_case: lists names lower-cased
};

// Whether this system can mount FUSE file systems at all.
bool fuseAvailable();

// The image `dir`/NAME.img mounted at `dir`/NAME; unmounted again when the object goes, also
// when the test failed. Throws std::runtime_error, with the tool's own message, when the
// image cannot be made or mounted.
class FuseImage {
 public:
  FuseImage(const std::string& dir, ImageKind kind);
  ~FuseImage();
  FuseImage(const FuseImage&) = delete;
  FuseImage& operator=(const FuseImage&) = delete;

  const std::string& mountPoint() const { return mountPoint_; }

 private:
  std::string dir_;
  std::string mountPoint_;
};

}  // namespace quorbix::test
