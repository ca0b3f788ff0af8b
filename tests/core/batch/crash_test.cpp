// SPDX-License-Identifier: GPL-3.0-or-later
// A batch killed with SIGKILL at any instant leaves every renamed file with its undo line, in
// "undolist" and in the undo history, and Undo Previous on the history's file brings back
// exactly the names the batch started from.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <set>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "fuseimage.h"
#include "rules/names.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;
constexpr int kFiles = 5000;
constexpr int kFatFiles = 100;

std::string oldName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "f%04d.dat", i);
  return buf;
}
std::string newName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "g%04d.dat", i);
  return buf;
}

class Crash : public ::testing::TestWithParam<std::string> {};
class CrashOnFat : public ::testing::TestWithParam<std::string> {};

// Runs the child in `home`; returns how it ended (a signal number, or 0 for a normal exit).
int runChild(const std::string& home, const std::string& batch, const std::string& point) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(home.c_str()) != 0) ::_exit(4);
    ::dup2(pipefd[1], 3);
    ::execl(CRASH_CHILD, CRASH_CHILD, batch.c_str(), point.c_str(), static_cast<char*>(nullptr));
    ::_exit(5);
  }
  ::close(pipefd[1]);
  char byte;
  // For "signal:N" the child says when it got there; the kill lands wherever it then is.
  if (point.rfind("signal", 0) == 0 && ::read(pipefd[0], &byte, 1) == 1) ::kill(pid, SIGKILL);
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return WTERMSIG(status);
  return WIFEXITED(status) ? 100 + WEXITSTATUS(status) : -1;
}

// Makes `count` files in `batch`, runs their batch in the child killed at `point`, checks the
// undo journal and the history against what is on disk and undoes the batch from the history.
void killedBatchIsUndone(const TempDir& home, const std::string& batch, int count,
                         const std::string& point) {
  Lines renlist;
  for (int i = 0; i < count; ++i) {
    writeFile(batch + "/" + oldName(i), "content " + std::to_string(i));
    renlist.push_back(oldName(i) + " > " + newName(i));
  }
  writeFile(home / "renlist", crlf(renlist));

  int ended = runChild(home.path(), batch, point);
  if (point == "none:0") {
    EXPECT_EQ(ended, 100) << "the batch runs to its end";
    EXPECT_EQ(listDir(batch).front(), newName(0)) << "and renames every file";
    EXPECT_EQ(listDir(batch).back(), newName(count - 1));
    EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
  } else {
    EXPECT_EQ(ended, SIGKILL);
  }

  std::set<std::string> disk;
  for (const auto& n : listDir(batch)) disk.insert(n);
  ASSERT_EQ(disk.size(), static_cast<std::size_t>(count)) << "no file lost";
  Lines journal = splitLines(readFile(home / "undolist"));
  std::set<std::string> journaled;
  for (std::size_t k = 0; k < journal.size(); ++k) {
    auto pair = splitline(journal[k]);
    ASSERT_TRUE(pair) << "whole lines only: " << journal[k];
    journaled.insert(std::string(pair->oldName));
    bool renamed = disk.count(std::string(pair->oldName)) == 1;
    if (k + 1 < journal.size()) {
      EXPECT_TRUE(renamed) << "only the last line may name a rename that did not happen";
    }
    if (!renamed) EXPECT_EQ(disk.count(std::string(pair->newName)), 1u);
  }
  for (int i = 0; i < count; ++i) {
    if (disk.count(newName(i)) == 1) {
      EXPECT_EQ(journaled.count(newName(i)), 1u) << newName(i) << " has no undo line";
    }
  }

  // The history keeps the batch as "undolist" does: the batch directory, then its undo lines.
  // Its copy of a line follows the one in "undolist", so a kill between the two leaves that
  // line in "undolist" alone; a kill anywhere else leaves both alike.
  Lines historyLines = journal;
  if (point.rfind("append:", 0) == 0) historyLines.pop_back();
  const std::string historyDir = home / "history";
  std::string historyFile;
  if (historyLines.empty()) {
    // Killed before its first copied line, the batch had not yet opened its history file.
    EXPECT_EQ(listDir(historyDir), Lines{});
  } else {
    Lines kept = listDir(historyDir);
    ASSERT_EQ(kept.size(), 1u) << "one undo file for the batch";
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d batch)";
    const std::regex name(stamp + (point == "none:0" ? "" : R"( \(interrupted\))") + R"(\.und)");
    EXPECT_TRUE(std::regex_match(kept.front(), name)) << kept.front();
    historyFile = historyDir + "/" + kept.front();
    const std::string bytes = readFile(historyFile);
    Lines history = splitLines(bytes);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front(), batch + "/") << "the first line names the batch directory";
    EXPECT_EQ(Lines(history.begin() + 1, history.end()), historyLines);
    EXPECT_TRUE(bytes == crlf(history)) << "CR LF after every line";
  }

  // Undo it as a user does after a new start: Undo Previous on the history's file, from a
  // fresh home.
  if (!historyFile.empty()) {
    Session again;
    again.windows.dialogAnswers = {historyFile};
    again.core.Cmdundoprev_Click();
    ASSERT_TRUE(again.windows.shownamesShown) << "the undo is offered for confirmation";
    again.pressOk();
  }
  Lines expected;
  for (int i = 0; i < count; ++i) expected.push_back(oldName(i));
  EXPECT_EQ(listDir(batch), expected);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(readFile(batch + "/" + oldName(i)), "content " + std::to_string(i));
  }
}

TEST_P(Crash, EveryRenamedFileHasItsUndoLine) {
  TempDir home;
  std::string batch = home / "batch";
  ASSERT_EQ(::mkdir(batch.c_str(), 0755), 0);
  killedBatchIsUndone(home, batch, kFiles, GetParam());
}

// The same on a FAT image through fusefat, where every rename goes through a reserved name.
// Making files there takes long, so the batch is smaller.
TEST_P(CrashOnFat, EveryRenamedFileHasItsUndoLine) {
  if (!fuseAvailable())
    GTEST_SKIP() << "/dev/fuse cannot be opened: no FAT image can be mounted here";
  TempDir home;
  FuseImage fat(home.path(), ImageKind::kFat);
  std::string batch = fat.mountPoint() + "/batch";
  ASSERT_EQ(::mkdir(batch.c_str(), 0755), 0);
  killedBatchIsUndone(home, batch, kFatFiles, GetParam());
}

std::string pointName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == ':') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(KillPoints, Crash,
                         ::testing::Values("append:1", "rename:1", "append:2500", "rename:2500",
                                           "append:5000", "rename:5000", "signal:1200",
                                           "signal:3700", "none:0"),
                         pointName);
INSTANTIATE_TEST_SUITE_P(KillPoints, CrashOnFat,
                         ::testing::Values("append:1", "rename:1", "append:50", "rename:50",
                                           "append:100", "rename:100", "signal:30", "signal:70",
                                           "none:0"),
                         pointName);

}  // namespace
}  // namespace quorbix::test
