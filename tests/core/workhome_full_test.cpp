// SPDX-License-Identifier: GPL-3.0-or-later
// The home of the working files on a file system that has no room left: refused at start,
// before any working file is tried. The file system is a small tmpfs, which root cannot
// write past, mounted by a child process in a mount namespace of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "corefixture.h"
#include "inchild.h"
#include "workhome.h"

namespace quorbix::test {
namespace {

// In a child with its own mount namespace: a 64 KiB tmpfs on `disk`, filled up when `fill`,
// and the home claimed under it. "error number" as claim() left them, or "skip: why".
std::string claimOnTmpfs(const std::string& disk, bool fill) {
  const auto why = [](const char* what) { return "skip: " + std::string(what) + strerror(errno); };
  if (::unshare(CLONE_NEWNS) != 0) return why("no mount namespace: ");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return why("mounts cannot be made private: ");
  }
  if (::mount("quorbix-workhome", disk.c_str(), "tmpfs", 0, "size=65536,mode=0755") != 0) {
    return why("no tmpfs: ");
  }
  if (fill) {
    const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string page(4096, 'f');
    while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
    }
    if (fd < 0 || errno != ENOSPC) return why("not filled: ");
    ::close(fd);
  }
  const WorkHome home = WorkHome::claim(disk + "/quorbix");
  return std::to_string(home.error()) + " " + std::to_string(home.number());
}

TEST(WorkHomeSpace, FullDiskIsRefusedAtStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const struct {
    const char* name;
    bool fill;
    std::string said;
  } rows[] = {
      {"room left: the first number", false, "0 1"},
      {"no room left: refused with the reason", true, std::to_string(ENOSPC) + " 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string disk = dir / "disk";
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    const std::string said = inChild(dir.path(), [&] { return claimOnTmpfs(disk, row.fill); });
    if (said.starts_with("skip: ")) GTEST_SKIP() << said;
    EXPECT_EQ(said, row.said);
  }
}

}  // namespace
}  // namespace quorbix::test
