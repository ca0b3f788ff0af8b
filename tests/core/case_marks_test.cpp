// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a folder ignores case when none of its names can tell: no name with a letter to
// look up in the other case, so the folder's own marks decide.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "corefixture.h"
#include "foresight.h"

namespace quorbix::test {
namespace {

// chattr +F on an empty folder: 0 or why the kernel or the file system will not.
int makeCaseFolding(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int e = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  flags |= FS_CASEFOLD_FL;
  if (e == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) e = errno;
  ::close(fd);
  return e;
}

const std::vector<std::vector<std::string>> kNamesWithoutLetters = {{}, {"1", "2.3", "_"}};

// Whether the snapshot of `dir`, given `names`, finds that it ignores case.
bool snapshotIgnoresCase(const std::string& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) writeFile(dir + "/" + name, name);
  const DirSnapshot snap = takeSnapshot(dir, {});
  EXPECT_EQ(snap.names.size(), names.size());
  return snap.ignoresCase;
}

TEST(CaseWithoutLetters, PlainFolderHeedsCase) {
  for (const auto& names : kNamesWithoutLetters) {
    SCOPED_TRACE(names.size());
    TempDir home;
    EXPECT_FALSE(snapshotIgnoresCase(home.path(), names));
  }
}

TEST(CaseWithoutLetters, CaseFoldingFolderIgnoresCase) {
  for (const auto& names : kNamesWithoutLetters) {
    SCOPED_TRACE(names.size());
    TempDir home;
    const std::string dir = home / "batch";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    if (int e = makeCaseFolding(dir); e != 0) {
      GTEST_SKIP() << "no case-folding folder can be made in " << home.path() << ": "
                   << std::strerror(e);
    }
    EXPECT_TRUE(snapshotIgnoresCase(dir, names));
  }
}

}  // namespace
}  // namespace quorbix::test
