// SPDX-License-Identifier: GPL-3.0-or-later
// The home of the working files on a file system that is really full: a small tmpfs, filled
// to the last page, mounted in a private mount namespace of the test process. The program
// refuses such a home at start and says why, rather than failing at the first working file.
// Needs root; skips otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "rules/fileerror.h"
#include "system/homelessfileops.h"
#include "system/posixfileops.h"
#include "system/workhome.h"
#include "testfiles.h"

namespace quorbix::test {
namespace {

struct Case {
  const char* name;
  bool homesMadeBefore;  // a home of an earlier run was made while there was room
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A 64 KiB tmpfs on "disk" in a fresh directory, in a mount namespace of this process alone,
// so nothing of it is seen outside and it goes at the latest with the process.
class FullHome : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
    }
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    if (::mount("quorbix-fullhome", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=65536,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) EXPECT_EQ(::umount2(disk.c_str(), MNT_DETACH), 0) << std::strerror(errno);
  }

  // Writes one file until the disk has no block left, as a full disk has none.
  void fill() const {
    const std::string filler = disk + "/filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string page(4096, 'f');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
    ASSERT_EQ(::close(fd), 0);
  }

  TempDir tmp;
  const std::string disk = tmp / "disk";
  bool mounted = false;
};

// A full disk takes no working file, though a directory or an empty file could still be
// made on it: the home is refused at start with ENOSPC, no numbered home is taken, the user
// is told the directory and the reason, and a working file later fails with the same.
TEST_P(FullHome, AHomeOnAFullFileSystemIsRefusedWithNoSpace) {
  const std::string base = disk + "/state/quorbix";
  if (GetParam().homesMadeBefore) {
    ASSERT_EQ(makeDirs(base + "/1"), 0);
    writeFile(base + "/1/unnameable", "a.jpg > b.jpg\r\n");
  }
  fill();
  if (HasFatalFailure()) return;

  WorkHome home = WorkHome::claim(base);
  ASSERT_EQ(home.error(), ENOSPC) << std::strerror(home.error()) << " in " << home.dir();
  EXPECT_FALSE(home.ok());
  EXPECT_EQ(home.dir(), base);
  EXPECT_FALSE(home.enter());
  EXPECT_EQ(listDir(base),
            GetParam().homesMadeBefore ? std::vector<std::string>{"1"} : std::vector<std::string>{})
      << "a home was taken on the full disk";

  const std::string problem = home.problem();
  EXPECT_NE(problem.find(base), std::string::npos) << problem;
  EXPECT_NE(problem.find(std::strerror(ENOSPC)), std::string::npos) << problem;

  PosixFileOps posix;
  HomelessFileOps files(posix, home.dir(), home.error());
  try {
    files.openWrite("renlist");
    ADD_FAILURE() << "a working file was written without a home";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), base + "/renlist");
    EXPECT_EQ(e.reason(), std::strerror(ENOSPC));
  }
}

INSTANTIATE_TEST_SUITE_P(Homes, FullHome,
                         ::testing::Values(Case{"NothingMadeYet", false},
                                           Case{"HomesLeftFromAnEarlierRun", true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorbix::test
