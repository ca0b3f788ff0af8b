// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming on a network file system: a directory of this machine served by an sshd of the
// test's own on 127.0.0.1 and mounted through sshfs, the batch directory on the mount, the
// working files in a local temporary directory. What the batch did is checked both through
// the mount and in the served directory itself, where the server keeps the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "rules/texts.h"
#include "sshfsmount.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// The methods best first: the no-replace flag, the link, and the last resort of a file system
// with neither, which the core may name differently as it changes.
constexpr int kMethods = 3;

std::string methodName(RenameMethod method) {
  switch (method) {
    case RenameMethod::kNoReplaceFlag:
      return "renameat2 with RENAME_NOREPLACE";
    case RenameMethod::kLinkUnlink:
      return "a hard link under the new name, then the old name removed";
    default:
      return "the method after the link (number " + std::to_string(static_cast<int>(method)) + ")";
  }
}

std::string outcome(int err) { return err == 0 ? "done" : std::strerror(err); }

class Sshfs : public CoreFixture {
 protected:
  void SetUp() override {
    if (const std::string why = SshfsMount::whyUnavailable(); !why.empty()) {
      GTEST_SKIP() << "sshfs cannot be mounted here: " << why;
    }
    share.emplace();
    batch = share->mountPoint() + "/batch";
    served = share->exportDir() + "/batch";
    ASSERT_EQ(::mkdir(batch.c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_TRUE(fileExists(served)) << "the directory made through the mount reached the server";
  }

  static std::string bytesOf(const std::string& name) {
    return "bytes of " + name + "\r\n" + std::string(5000, static_cast<char>('A' + name.size()));
  }
  void make(const Lines& names) {
    for (const auto& n : names) writeFile(batch + "/" + n, bytesOf(n));
  }
  static Lines sorted(Lines names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // Each name of `now` holds the bytes that `was` (the same position) held, through the mount
  // and on the server, and no other name is there.
  void expectHolding(const Lines& now, const Lines& was) const {
    EXPECT_EQ(listDir(batch), sorted(now)) << "through the mount";
    EXPECT_EQ(listDir(served), sorted(now)) << "on the server";
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(readFile(batch + "/" + now[i]), bytesOf(was[i])) << now[i] << " through the mount";
      EXPECT_EQ(readFile(served + "/" + now[i]), bytesOf(was[i])) << now[i] << " on the server";
    }
  }

  // Runs `lines` as one batch through the confirmation window's OK.
  void runBatch(const Lines& lines) { session.runBatch(batch, lines); }
  // UNDO answered Yes and its confirmation window's OK.
  void undo() {
    if (core.forms().unnameLoaded()) core.forms().frmUnname().cmdOk_Click();
    core.cmdUndo_Click();
    ASSERT_TRUE(core.forms().shownamesLoaded());
    session.pressOk();
  }
  std::string unnameable() const {
    return fileExists(home / "unnameable") ? readFile(home / "unnameable") : "";
  }

  std::optional<SshfsMount> share;
  std::string batch;
  std::string served;
};

// A renumbering chain among the renames, listed so that 2.txt moves before 1.txt takes its
// name, as the batch runs as listed. Its undo lines come in the same order, "3.txt > 2.txt"
// first, and the undo runs them in chain order: 2.txt back to 1.txt first.
TEST_F(Sshfs, BatchAndItsUndoRestoreNamesAndBytes) {
  const Lines before = {"Report.TXT", "photo 1.jpg", "IMG_0042.JPG", "2.txt", "1.txt"};
  const Lines after = {"Letter.TXT", "Holiday 01.jpg", "holiday02.JPG", "3.txt", "2.txt"};
  make(before);
  Lines renlist;
  for (std::size_t i = 0; i < before.size(); ++i) renlist.push_back(before[i] + " > " + after[i]);
  runBatch(renlist);
  EXPECT_EQ(unnameable(), "");
  expectHolding(after, before);
  EXPECT_EQ(readFile(home / "undolist"),
            crlf({"Letter.TXT > Report.TXT", "Holiday 01.jpg > photo 1.jpg",
                  "holiday02.JPG > IMG_0042.JPG", "3.txt > 2.txt", "2.txt > 1.txt"}));

  undo();
  EXPECT_EQ(unnameable(), "");
  expectHolding(before, before);
}

// The server's file system keeps case apart: the file gets exactly the new spelling, with no
// temporary name left behind, and its undo brings the old spelling back.
TEST_F(Sshfs, CaseOnlyRenameListsExactlyTheNewSpelling) {
  make({"a.txt", "b.txt"});
  runBatch({"a.txt > A.txt"});
  EXPECT_EQ(unnameable(), "");
  expectHolding({"A.txt", "b.txt"}, {"a.txt", "b.txt"});
  EXPECT_EQ(readFile(home / "undolist"), "A.txt > a.txt\r\n");

  undo();
  EXPECT_EQ(unnameable(), "");
  expectHolding({"a.txt", "b.txt"}, {"a.txt", "b.txt"});
}

// The taken name is refused whichever method the batch directory has reached: at the start
// of a batch, after an earlier rename of the batch settled the method, and with each method
// of the primitive on its own.
TEST_F(Sshfs, ExistingTargetIsNeverReplaced) {
  make({"a", "b", "c"});
  runBatch({"a > b"});
  EXPECT_EQ(unnameable(), "a > b\r\n");
  ASSERT_NE(windows.unname, nullptr);
  const std::string reason =
      std::string(text::kReasonExists) + "b" + std::string(text::kReasonExistsEnd);
  EXPECT_EQ(windows.unname->reasons, Lines{reason});
  expectHolding({"a", "b", "c"}, {"a", "b", "c"});

  ::unlink((home / "unnameable").c_str());
  core.forms().frmUnname().cmdOk_Click();
  runBatch({"c > d", "a > b"});
  EXPECT_EQ(unnameable(), "a > b\r\n");
  ASSERT_NE(windows.unname, nullptr);
  EXPECT_EQ(windows.unname->reasons, Lines{reason});
  expectHolding({"a", "b", "d"}, {"a", "b", "c"});

  int fd = ::open(batch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  detail::RenameSteps steps;
  for (int i = 0; i < kMethods; ++i) {
    RenameMethod method = static_cast<RenameMethod>(i);
    SCOPED_TRACE(methodName(method));
    EXPECT_EQ(detail::renameNoReplace(fd, "a", "b", method, steps), EEXIST);
    expectHolding({"a", "b", "d"}, {"a", "b", "c"});
  }
  ::close(fd);
}

// What sshfs answers to each way of renaming without replacing, and the method a batch
// directory on it settles on; printed, as it varies with the sshfs and server versions.
TEST_F(Sshfs, RenameMethodOfTheFileSystem) {
  make({"p"});
  int fd = ::open(batch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);

  int flag = ::syscall(SYS_renameat2, fd, "p", fd, "q", RENAME_NOREPLACE) == 0 ? 0 : errno;
  if (flag == 0) ASSERT_EQ(::renameat(fd, "q", fd, "p"), 0) << std::strerror(errno);
  EXPECT_TRUE(flag == 0 || flag == EINVAL || flag == ENOSYS || flag == EOPNOTSUPP)
      << "renameat2 to a free name: " << std::strerror(flag);

  int link = ::linkat(fd, "p", fd, "l", 0) == 0 ? 0 : errno;
  if (link == 0) {
    EXPECT_EQ(readFile(served + "/l"), bytesOf("p")) << "the server holds the second name";
    ASSERT_EQ(::unlinkat(fd, "l", 0), 0) << std::strerror(errno);
  }
  expectHolding({"p"}, {"p"});

  detail::RenameSteps steps;
  RenameMethod method = RenameMethod::kNoReplaceFlag;
  EXPECT_EQ(detail::renameNoReplace(fd, "p", "q", method, steps), 0);
  ::close(fd);
  expectHolding({"q"}, {"p"});
  if (flag == 0) {
    EXPECT_EQ(method, RenameMethod::kNoReplaceFlag);
  } else {
    EXPECT_NE(method, RenameMethod::kNoReplaceFlag);
  }
  if (method == RenameMethod::kLinkUnlink) EXPECT_EQ(link, 0);

  RecordProperty("renameat2_noreplace", outcome(flag));
  RecordProperty("linkat", outcome(link));
  RecordProperty("rename_method", methodName(method));
  std::printf(
      "sshfs: renameat2 with RENAME_NOREPLACE: %s; linkat: %s; the batch directory "
      "settles on: %s\n",
      outcome(flag).c_str(), outcome(link).c_str(), methodName(method).c_str());
}

}  // namespace
}  // namespace quorbix::test
