// SPDX-License-Identifier: GPL-3.0-or-later
// The OK command when the start-up directory, home of "undolist" and "unnameable", runs out
// of space part-way through a batch. The file system is a small tmpfs, which root cannot
// write past; the batch directory lies on another file system and keeps working.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

constexpr long kPage = 4096;  // tmpfs hands out space a page at a time

// Why this process cannot mount a file system of its own, or nothing when it can. The mount
// namespace is made private once, so no mount of these tests is seen by any other process
// and every one of them goes away with the process at the latest.
std::optional<std::string> mountUnavailable() {
  static std::optional<std::string> reason = []() -> std::optional<std::string> {
    if (::geteuid() != 0) return "mounting a full tmpfs needs root";
    if (::unshare(CLONE_NEWNS) != 0) {
      return std::string("no private mount namespace: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    return std::nullopt;
  }();
  return reason;
}

// A size-limited tmpfs on `dir`, unmounted again when the test ends.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& dir, long bytes) : dir_(dir) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("quorbix-fullfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string error_;
};

// Fills the file system of the current directory with "filler" and gives back `spare` pages.
void fillLeaving(long spare) {
  int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  std::string page(kPage, 'f');
  off_t size = 0;
  while (true) {
    ssize_t n = ::write(fd, page.data(), page.size());
    if (n < 0) {
      ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
      break;
    }
    size += n;
  }
  ASSERT_EQ(size % kPage, 0);
  ASSERT_GE(size, spare * kPage) << "the file system is too small for the case";
  ASSERT_EQ(::ftruncate(fd, size - spare * kPage), 0) << std::strerror(errno);
  ASSERT_EQ(::close(fd), 0);
}

// The names are long enough that a page holds a few dozen journal lines, and their line
// length does not divide a page, so the space runs out in the middle of a line.
std::string oldName(int i) {
  return "original-holiday-picture-number-" + std::to_string(i) + ".jpeg";
}
std::string newName(int i) { return "renamed-picture-" + std::to_string(i) + ".jpeg"; }
const std::string kTaken = "already-taken-name.jpeg";

struct Case {
  const char* name;
  int files;
  long sparePages;
  int failEvery;  // every n-th entry renames onto a taken name; 0 for none, 1 for all
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FullDiskFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = mountUnavailable()) GTEST_SKIP() << *why;
    batch = root / "batch";
    homeDir = root / "home";
    ASSERT_EQ(::mkdir(batch.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(homeDir.c_str(), 0755), 0);
    mount.emplace(homeDir, 64 * 1024);
    if (!mount->mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << mount->error();
    session.emplace(Session::Setup{.home = homeDir});
    session->windows.dir = batch;
  }
  void TearDown() override {
    session.reset();
    if (::chdir(root.path().c_str()) != 0) ADD_FAILURE() << "cannot leave the tmpfs";
    mount.reset();
  }

  // Lays out the batch and its "renlist" (made while there is room), fills the home file
  // system and presses OK. Returns whether the user was told of the trouble.
  bool runBatch(const Case& c) {
    writeFile(batch + "/" + kTaken, "taken");
    renlist.clear();
    for (int i = 0; i < c.files; ++i) {
      writeFile(batch + "/" + oldName(i), "content " + std::to_string(i));
      bool fails = c.failEvery != 0 && i % c.failEvery == 0;
      renlist.push_back(joinLine(oldName(i), fails ? kTaken : newName(i)));
    }
    writeFile(homeDir + "/renlist", crlf(renlist));
    before = contentsOf(batch);
    fillLeaving(c.sparePages);
    if (::testing::Test::HasFatalFailure()) return false;

    session->setBatchDir(batch);
    session->core.forms().frmShownames();
    try {
      session->pressOk();
    } catch (const FileError& e) {
      thrown = e.what();  // the window layer shows this and ends the program
    }
    for (const auto& box : session->windows.boxes) {
      if (box.title == text::kTitleOops &&
          box.prompt.rfind(std::string(text::kUnrecordedFailures), 0) == 0) {
        return true;
      }
    }
    return !thrown.empty();
  }

  static std::multiset<std::string> contentsOf(const std::string& dir) {
    std::multiset<std::string> all;
    for (const auto& name : listDir(dir)) all.insert(readFile(dir + "/" + name));
    return all;
  }

  // Every renamed file has its undo line, every entry left alone is listed as a failure (as
  // its whole "renlist" line), and no file is lost or replaced.
  void checkBatch() {
    EXPECT_EQ(contentsOf(batch), before) << "a file was lost or replaced";
    Lines journal = splitLines(readFile(homeDir + "/undolist"));
    std::set<std::string> journalSet(journal.begin(), journal.end());
    Lines items = session->windows.unname != nullptr ? session->windows.unname->items : Lines{};
    std::set<std::string> itemSet(items.begin(), items.end());
    long renamed = 0;
    for (const std::string& line : renlist) {
      auto pair = splitline(line);
      ASSERT_TRUE(pair);
      bool done = !fileExists(batch + "/" + std::string(pair->oldName));
      if (done) {
        ++renamed;
        EXPECT_TRUE(fileExists(batch + "/" + std::string(pair->newName))) << line;
        EXPECT_EQ(journalSet.count(joinLine(pair->newName, pair->oldName)), 1u)
            << "renamed without its undo line: " << line;
      } else if (thrown.empty()) {
        EXPECT_EQ(itemSet.count(line), 1u) << "not renamed and not listed as failed: " << line;
      }
    }
    EXPECT_EQ(static_cast<long>(journal.size()), renamed)
        << "the journal holds lines of renames that did not happen";
    std::set<std::string> whole(renlist.begin(), renlist.end());
    for (const std::string& item : items) {
      EXPECT_EQ(whole.count(item), 1u) << "the failure window shows a broken line: " << item;
    }
    if (thrown.empty()) {
      EXPECT_EQ(static_cast<long>(journal.size() + items.size()),
                static_cast<long>(renlist.size()));
    }
  }

  TempDir root;
  std::string batch, homeDir;
  std::optional<TmpfsMount> mount;
  std::optional<Session> session;  // loaded on the tmpfs
  Lines renlist;
  std::multiset<std::string> before;
  std::string thrown;
};

class FullDisk : public FullDiskFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(FullDisk, EveryRenameKeepsItsUndoLineAndTheUserIsTold) {
  const Case& c = GetParam();
  bool told = runBatch(c);
  ASSERT_FALSE(HasFatalFailure());
  checkBatch();
  EXPECT_TRUE(told) << "the full disk was not reported";
  if (thrown.empty()) {
    EXPECT_TRUE(session->windows.unnameShown) << "no failure window";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(Case{"JournalFillsUp", 200, 1, 0}, Case{"FailureListFillsUp", 200, 1, 1},
                      Case{"BothShareTheLastPages", 240, 2, 3}, Case{"NoRoomAtAll", 20, 0, 4}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Once room is made again, the next batch's failures are appended as whole lines: the
// failure list of the full disk must not have left a piece of a line to join onto.
TEST_F(FullDiskFixture, FailureListStaysWholeWhenRoomComesBack) {
  runBatch(Case{"every rename fails", 200, 1, 1});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(::unlink((homeDir + "/filler").c_str()), 0);
  session->core.forms()
      .frmUnname()
      .closed();  // the failure window closed without OK: "unnameable" stays
  session->runBatch(batch, {joinLine(oldName(0), kTaken)});
  std::set<std::string> whole(renlist.begin(), renlist.end());
  for (const std::string& line : splitLines(readFile(homeDir + "/unnameable"))) {
    EXPECT_EQ(whole.count(line), 1u) << "\"unnameable\" holds a broken line: " << line;
  }
}

// A file the user chose on a full disk: Save Undo and Save list leave the file of that name
// byte for byte as it was, and no temporary file beside it; the user is told, and the program
// goes on: once there is room again, the same save works.
TEST_F(FullDiskFixture, SavingOntoAFullDiskLeavesTheOldFileWhole) {
  Lines journal{batch + "/"};
  Lines failures;
  for (int i = 0; i < 100; ++i) {
    journal.push_back(joinLine(newName(i), oldName(i)));
    failures.push_back(joinLine(oldName(i), kTaken));
  }
  writeFile(homeDir + "/undolist", crlf(Lines(journal.begin() + 1, journal.end())));
  writeFile(homeDir + "/unnameable", crlf(failures));
  session->setBatchDir(batch);
  session->core.forms()
      .frmUnname();  // the failure window, loaded hidden, as after a batch with failures
  const std::string oldUndo = "/old/batch/\r\nkept > as it was\r\n";
  const std::string oldList = "an old list\r\n";
  writeFile(homeDir + "/BATCH.und", oldUndo);
  writeFile(homeDir + "/list.txt", oldList);
  struct Row {
    const char* name;
    std::function<void()> command;
    std::string chosen;
    std::string written;
    std::string old;
    std::string saved;
    std::string_view lead;
  } rows[] = {
      {"Save Undo", [&] { session->core.cmdSaveUndo_Click(); }, homeDir + "/batch",
       homeDir + "/BATCH.und", oldUndo, crlf(journal), text::kSaveUndoFailed},
      {"Save list", [&] { session->core.forms().frmUnname().cmdSave_Click(); },
       homeDir + "/list.txt", homeDir + "/list.txt", oldList, crlf(failures),
       text::kSaveListFailed},
  };
  const std::string journalBytes = readFile(homeDir + "/undolist");
  fillLeaving(0);
  ASSERT_FALSE(HasFatalFailure());
  const Lines full = listDir(homeDir);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    session->windows.boxes.clear();
    session->windows.dialogAnswers = {row.chosen};
    EXPECT_NO_THROW(row.command());
    EXPECT_EQ(readFile(row.written), row.old) << "the old file was changed";
    EXPECT_EQ(listDir(homeDir), full) << "a temporary file was left";
    ASSERT_FALSE(session->windows.boxes.empty());
    const MessageBoxCall& told = session->windows.boxes.back();
    EXPECT_EQ(told.title, "OOPS !");
    EXPECT_TRUE(told.prompt.starts_with(row.lead)) << told.prompt;
    EXPECT_NE(told.prompt.find(row.written), std::string::npos) << told.prompt;
    EXPECT_NE(told.prompt.find(std::strerror(ENOSPC)), std::string::npos) << told.prompt;
    EXPECT_EQ(readFile(homeDir + "/undolist"), journalBytes);
    EXPECT_EQ(readFile(homeDir + "/unnameable"), crlf(failures));
  }

  ASSERT_EQ(::unlink((homeDir + "/filler").c_str()), 0);
  Lines roomy = full;
  roomy.erase(std::find(roomy.begin(), roomy.end(), "filler"));
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " with room again");
    session->windows.boxes.clear();
    session->windows.dialogAnswers = {row.chosen};
    row.command();
    EXPECT_EQ(readFile(row.written), row.saved);
    EXPECT_EQ(listDir(homeDir), roomy);
    ASSERT_FALSE(session->windows.boxes.empty());
    EXPECT_NE(session->windows.boxes.back().title, "OOPS !")
        << session->windows.boxes.back().prompt;
  }
}

}  // namespace
}  // namespace quorbix::test
