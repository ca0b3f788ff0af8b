// SPDX-License-Identifier: GPL-3.0-or-later
// The home of the working files: one per running program, held by a lock on the home itself
// that the system drops whenever a process ends, and refused cleanly when it cannot be made.
#include "system/workhome.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "corefixture.h"
#include "system/homelessfileops.h"

namespace quorbix::test {
namespace {

TEST(StateBase, XdgStateHomeWhenAbsoluteElseTheHomeDirectory) {
  struct Row {
    const char* name;
    const char* xdg;
    const char* home;
    const char* base;
  };
  const Row rows[] = {
      {"xdg set", "/home/ann/.state", "/home/ann", "/home/ann/.state/quorbix"},
      {"xdg unset", nullptr, "/home/ann", "/home/ann/.local/state/quorbix"},
      {"xdg empty", "", "/home/ann", "/home/ann/.local/state/quorbix"},
      {"xdg relative", "state", "/home/ann", "/home/ann/.local/state/quorbix"},
      {"home with slash", nullptr, "/home/ann/", "/home/ann/.local/state/quorbix"},
      {"home is root", nullptr, "/", "/.local/state/quorbix"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(stateBase(row.xdg, row.home), row.base);
  }
}

// Runs `body` in a child process and returns what it wrote to its pipe; the child ends when
// the body returns, or stays until killed when `stay` is set. `pid` gets the child's pid.
std::string inChild(const std::function<std::string()>& body, bool stay, pid_t& pid) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string said = body() + "\n";
    (void)!::write(out[1], said.data(), said.size());
    ::close(out[1]);
    if (stay) {
      while (true) ::pause();
    }
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') said += c;
  ::close(out[0]);
  return said;
}

void reap(pid_t pid) {
  int status;
  ::waitpid(pid, &status, 0);
}

TEST(WorkHome, EachRunningProgramGetsTheLowestFreeNumber) {
  TempDir tmp;
  const std::string base = tmp / "state/quorbix";
  // A program takes its home, leaves a failure list in it and runs on.
  auto program = [&] {
    // Held until the process ends, as the program holds it.
    static WorkHome home = WorkHome::claim(base);
    if (!home.ok() || !home.enter()) return "error " + std::string(std::strerror(home.error()));
    const bool foundFailures = fileExists(home.dir() + "/unnameable");
    writeFile("unnameable", "a.jpg > b.jpg\r\n");
    return std::to_string(home.number()) + (foundFailures ? " found" : " new");
  };
  pid_t first, second, third;
  EXPECT_EQ(inChild(program, true, first), "1 new");
  EXPECT_EQ(inChild(program, true, second), "2 new");
  struct stat st;
  ASSERT_EQ(::stat((base + "/1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // However the first one ends, its number is free again, and its failures are still there.
  ::kill(first, SIGKILL);
  reap(first);
  EXPECT_EQ(inChild(program, true, third), "1 found");
  ::kill(second, SIGKILL);
  ::kill(third, SIGKILL);
  reap(second);
  reap(third);
}

// Whether another open of `dir` could lock it now; the errno of the attempt otherwise.
int lockAttempt(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

// The lock is on the numbered directory itself: there is no lock file, so nothing can be
// deleted that would let a second program share a home. Lock files of earlier versions are
// left alone and mean nothing.
TEST(WorkHome, TheHomeItselfIsLockedAndNoLockFileIsMade) {
  TempDir tmp;
  const std::string base = tmp / "state/quorbix";
  ASSERT_EQ(makeDirs(base), 0);
  writeFile(base + "/1.lock", "from an earlier version");

  std::optional<WorkHome> first;
  first.emplace(WorkHome::claim(base));
  ASSERT_TRUE(first->ok()) << std::strerror(first->error());
  EXPECT_EQ(first->number(), 1);
  EXPECT_EQ(first->dir(), base + "/1");
  EXPECT_EQ(lockAttempt(base + "/1"), EWOULDBLOCK) << "the home is not locked";

  WorkHome second = WorkHome::claim(base);
  ASSERT_TRUE(second.ok()) << std::strerror(second.error());
  EXPECT_EQ(second.number(), 2) << "a second claim while the first lives";
  EXPECT_EQ(listDir(base), (std::vector<std::string>{"1", "1.lock", "2"})) << "a lock file made";
  EXPECT_EQ(readFile(base + "/1.lock"), "from an earlier version");
  EXPECT_TRUE(listDir(base + "/1").empty()) << "a file made in the home";

  first.reset();
  EXPECT_EQ(lockAttempt(base + "/1"), 0) << "released, yet still locked";
  WorkHome again = WorkHome::claim(base);
  EXPECT_EQ(again.number(), 1) << "released, yet not free";
  ASSERT_TRUE(again.enter());
  EXPECT_EQ(PosixFileOps().currentDir(), base + "/1");
  EXPECT_EQ(lockAttempt(base + "/2"), EWOULDBLOCK) << "the second home is held still";
}

// A link in the place of a home is not followed: the working files would live elsewhere.
TEST(WorkHome, ALinkInTheHomesPlaceIsNotFollowed) {
  TempDir tmp;
  const std::string base = tmp / "quorbix";
  ASSERT_EQ(makeDirs(base), 0);
  ASSERT_EQ(::mkdir((tmp / "elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("../elsewhere", (base + "/1").c_str()), 0);
  WorkHome home = WorkHome::claim(base);
  EXPECT_FALSE(home.ok());
  EXPECT_EQ(home.error(), ENOTDIR) << "O_DIRECTORY with O_NOFOLLOW: a link is no directory";
  EXPECT_EQ(home.dir(), base + "/1");
  EXPECT_FALSE(home.enter());
  EXPECT_TRUE(listDir(tmp / "elsewhere").empty());
}

TEST(WorkHome, AFileInTheWayIsReportedWithTheDirectoryAndTheReason) {
  TempDir tmp;
  writeFile(tmp / "state", "not a directory");
  WorkHome home = WorkHome::claim(tmp / "state/quorbix");
  EXPECT_FALSE(home.ok());
  EXPECT_EQ(home.error(), ENOTDIR);
  EXPECT_EQ(home.dir(), tmp / "state/quorbix");
  EXPECT_FALSE(home.enter());
  EXPECT_EQ(home.problem(), "Quorbix cannot keep its working files in " + tmp / "state/quorbix" +
                                "\r" + std::strerror(ENOTDIR) +
                                "\rYou can browse and read the help, but a command that needs "
                                "its working files will end the program.");
}

// An ordinary user whose home cannot be written (a read-only home, here a folder owned by
// another user): the program is told why, and its working files go nowhere else. Run as
// the unprivileged user "nobody", so it also holds where the tests run as root.
TEST(WorkHome, AnUnwritableHomeAsAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  TempDir tmp;
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((tmp / "home").c_str(), 0755), 0);  // owned by root: not nobody's to write
  ASSERT_EQ(::mkdir((tmp / "photos").c_str(), 0777), 0);
  const std::string base = tmp / "home/.local/state/quorbix";
  pid_t pid;
  std::string said = inChild(
      [&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
          return "cannot become nobody";
        }
        WorkHome home = WorkHome::claim(base);
        if (home.ok() || home.enter()) return "home made";
        if (::chdir((tmp / "photos").c_str()) != 0) return "cannot enter photos";
        // The program stays open; a command that needs a working file then ends it with a
        // message naming the file where it would have been and the home's reason.
        PosixFileOps posix;
        HomelessFileOps files(posix, home.dir(), home.error());
        std::string message;
        try {
          files.openWrite("oldname");
          message = "oldname written";
        } catch (const FileError& e) {
          message = e.path() + " | " + e.reason();
        }
        if (files.appendLine("unnameable", "a > b") != home.error()) return "appended";
        if (fileExists(tmp / "photos/oldname") || fileExists(tmp / "photos/unnameable")) {
          return "a working file landed in the current directory";
        }
        return std::to_string(home.error()) + " " + home.dir() + " " + message;
      },
      false, pid);
  reap(pid);
  EXPECT_EQ(said, std::to_string(EACCES) + " " + base + " " + base + "/oldname | " +
                      std::strerror(EACCES));
}

// Without a home the working files are never read, written or deleted in the current
// directory, even where the user keeps files of those names.
TEST(HomelessFileOps, LeavesTheCurrentDirectoryAlone) {
  TempDir cwd;
  writeFile(cwd / "renlist", "mine");
  writeFile(cwd / "a.jpg", "A");
  PosixFileOps posix;
  HomelessFileOps files(posix, "/nowhere/quorbix/1", EROFS);
  FakeWindows windows;
  windows.dir = cwd.path();
  MainForm core(windows, windows, windows, files);
  core.Form_Load();
  windows.showFiles({"a.jpg"}, {"a.jpg"});
  windows.combo = "1";
  try {
    core.cmdRename_Click();
    ADD_FAILURE() << "the Rename command went on without a home";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), "/nowhere/quorbix/1/oldname");
    EXPECT_EQ(e.reason(), std::strerror(EROFS));
  }
  core.Form_Unload();
  EXPECT_EQ(listDir(cwd.path()), (std::vector<std::string>{"a.jpg", "renlist"}));
  EXPECT_EQ(readFile(cwd / "renlist"), "mine");
  // Files the user chose by their full path still work.
  auto saved = files.openWrite(cwd / "saved.txt");
  saved->writeLine("x");
  saved->close();
  EXPECT_EQ(readFile(cwd / "saved.txt"), "x\r\n");
}

}  // namespace
}  // namespace quorbix::test
