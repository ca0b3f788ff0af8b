// SPDX-License-Identifier: GPL-3.0-or-later
// The OK command of the confirmation window against real files in a temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "batch/batch.h"
#include "batch/stop.h"
#include "batchrun.h"
#include "corefixture.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

class Execution : public CoreFixtureOver<HookedFileOps> {
 protected:
  Execution() {
    batchDir = home / "batch";
    ::mkdir(batchDir.c_str(), 0755);
    windows.dir = batchDir;
  }

  void make(const Lines& names) {
    for (const auto& n : names) writeFile(batchDir + "/" + n, "content of " + n);
  }
  // Runs one batch of `lines` in `dir` through the confirmation window's OK.
  void run(const Lines& lines, const std::string& dir = "") {
    session.runBatch(dir.empty() ? batchDir : dir, lines);
  }
  Lines onDisk() { return listDir(batchDir); }
  std::string undolist() { return readFile(home / "undolist"); }
  std::string unnameable() { return readFile(home / "unnameable"); }

  std::string batchDir;
};

TEST_F(Execution, SucceedingBatch) {
  make({"a.txt", "b.txt"});
  run({"a.txt > x.txt", "b.txt > y.txt"});
  EXPECT_EQ(onDisk(), (Lines{"x.txt", "y.txt"}));
  EXPECT_EQ(readFile(batchDir + "/x.txt"), "content of a.txt");
  EXPECT_EQ(undolist(), "x.txt > a.txt\r\ny.txt > b.txt\r\n");
  EXPECT_TRUE(windows.undoButtonsVisible);
  EXPECT_FALSE(fileExists(home / "unnameable"));
  EXPECT_EQ(windows.unname, nullptr) << "no failure window";
  EXPECT_FALSE(core.forms().shownamesLoaded());
  EXPECT_EQ(windows.log,
            (Lines{"createShownames", "caption Label3 " + showpathCaption(batchDir + "/"),
                   "caption Label5  0", "refreshFiles", "showUndoButtons", "destroyShownames"}));
}

struct FailureRow {
  const char* name;
  Lines present;
  Lines renlist;
  Lines after;
  Lines failures;
  Lines undo;
};

TEST_F(Execution, RenamesThatFailReplaceNothing) {
  const FailureRow rows[] = {
      {"target exists",
       {"a.txt", "b.txt"},
       {"a.txt > b.txt"},
       {"a.txt", "b.txt"},
       {"a.txt > b.txt"},
       {}},
      {"duplicate new names",
       {"a.txt", "b.txt"},
       {"a.txt > n.txt", "b.txt > n.txt"},
       {"b.txt", "n.txt"},
       {"b.txt > n.txt"},
       {"n.txt > a.txt"}},
      {"swap",
       {"a.txt", "b.txt"},
       {"a.txt > b.txt", "b.txt > a.txt"},
       {"a.txt", "b.txt"},
       {"a.txt > b.txt", "b.txt > a.txt"},
       {}},
      {"old file missing",
       {"b.txt"},
       {"gone.txt > z.txt", "b.txt > c.txt"},
       {"c.txt"},
       {"gone.txt > z.txt"},
       {"c.txt > b.txt"}},
      {"empty names", {"a.txt"}, {" > a.txt", "a.txt > "}, {"a.txt"}, {" > a.txt", "a.txt > "}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& n : onDisk()) ::unlink((batchDir + "/" + n).c_str());
    ::unlink((home / "unnameable").c_str());
    make(row.present);
    run(row.renlist);
    EXPECT_EQ(onDisk(), row.after);
    for (const auto& n : row.present) {
      if (fileExists(batchDir + "/" + n)) {
        EXPECT_EQ(readFile(batchDir + "/" + n), "content of " + n) << n << " kept its bytes";
      }
    }
    EXPECT_EQ(unnameable(), crlf(row.failures));
    EXPECT_EQ(undolist(), crlf(row.undo));
    ASSERT_NE(windows.unname, nullptr);
    EXPECT_TRUE(windows.unnameShown);
    windows.unname->items.clear();
  }
}

TEST_F(Execution, MalformedLineFailsAsOneEntryWherever) {
  for (int at : {0, 1, 2}) {
    SCOPED_TRACE(at);
    for (const auto& n : onDisk()) ::unlink((batchDir + "/" + n).c_str());
    ::unlink((home / "unnameable").c_str());
    make({"a", "b"});
    Lines lines = {"a > a2", "b > b2"};
    lines.insert(lines.begin() + at, "no separator here");
    run(lines);
    EXPECT_EQ(onDisk(), (Lines{"a2", "b2"}));
    EXPECT_EQ(unnameable(), "no separator here\r\n");
    EXPECT_EQ(undolist(), "a2 > a\r\nb2 > b\r\n");
    EXPECT_TRUE(windows.undoButtonsVisible) << "2 successes outnumber 1 failure";
  }
}

TEST_F(Execution, NothingIsRenamedOutsideTheBatchDirectory) {
  writeFile(home / "outside.txt", "keep me");
  ::mkdir((batchDir + "/sub").c_str(), 0755);
  make({"in.txt"});
  run({"../outside.txt > stolen.txt", "in.txt > ../escaped.txt", "in.txt > sub/x", ". > y",
       ".. > z", "in.txt > .", "in.txt > ..", std::string("in.txt > a\0b", 12)});
  EXPECT_EQ(readFile(home / "outside.txt"), "keep me");
  EXPECT_EQ(onDisk(), (Lines{"in.txt", "sub"}));
  EXPECT_EQ(listDir(batchDir + "/sub"), Lines{});
  EXPECT_FALSE(fileExists(home / "escaped.txt"));
  EXPECT_EQ(undolist(), "");
  EXPECT_EQ(windows.unname->items.size(), 8u);
}

struct ButtonRow {
  int successes;
  int failures;
  bool undoBatch;
  bool shown;
};

TEST_F(Execution, UndoButtonsShownWhenSuccessesOutnumberFailures) {
  const ButtonRow rows[] = {{1, 0, false, true},  {3, 2, false, true},  {2, 2, false, false},
                            {0, 0, false, false}, {0, 1, false, false}, {2, 0, true, false}};
  int batch = 0;
  for (const auto& row : rows) {
    ++batch;
    SCOPED_TRACE(std::to_string(row.successes) + "/" + std::to_string(row.failures) +
                 (row.undoBatch ? " undo" : ""));
    windows.undoButtonsVisible = false;
    core.state().undo = row.undoBatch;
    Lines lines;
    for (int i = 0; i < row.successes; ++i) {
      std::string n = "s" + std::to_string(batch) + "-" + std::to_string(i);
      make({n});
      lines.push_back(n + " > " + n + ".done");
    }
    for (int i = 0; i < row.failures; ++i) lines.push_back("missing" + std::to_string(i) + " > x");
    run(lines);
    EXPECT_EQ(windows.undoButtonsVisible, row.shown);
  }
}

TEST_F(Execution, ButtonsStayVisibleAfterABatchThatIsNotUndoable) {
  make({"a"});
  run({"a > b"});
  ASSERT_TRUE(windows.undoButtonsVisible);
  run({"missing > c"});
  EXPECT_TRUE(windows.undoButtonsVisible);
  EXPECT_EQ(undolist(), "") << "yet the journal now holds only this batch";
}

TEST_F(Execution, EmptyRenlist) {
  make({"a"});
  writeFile(home / "undolist", "old\r\n");
  windows.undoButtonsVisible = true;
  run({});
  EXPECT_EQ(onDisk(), Lines{"a"});
  EXPECT_EQ(undolist(), "");
  EXPECT_EQ(windows.unname, nullptr);
  EXPECT_TRUE(windows.undoButtonsVisible);
  EXPECT_FALSE(core.forms().shownamesLoaded());
}

TEST_F(Execution, FailuresAccumulateUntilOkOfTheFailureWindow) {
  run({"first > x"});
  ASSERT_NE(windows.unname, nullptr);
  EXPECT_EQ(windows.unname->items, Lines{"first > x"});
  core.forms().frmUnname().closed();  // the close box keeps "unnameable"
  run({"second > y"});
  EXPECT_EQ(windows.unname->items, (Lines{"first > x", "second > y"}));
  // Still open when the next batch fails: the whole file is added below what it shows.
  run({"third > z"});
  EXPECT_EQ(windows.unname->items,
            (Lines{"first > x", "second > y", "first > x", "second > y", "third > z"}));
  core.forms().frmUnname().cmdOk_Click();
  EXPECT_FALSE(fileExists(home / "unnameable"));
  run({"fourth > w"});
  EXPECT_EQ(windows.unname->items, Lines{"fourth > w"});
}

TEST_F(Execution, RenamesInTheDirectoryAsChosen) {
  std::string mixed = home / "Batch Dir";
  ::mkdir(mixed.c_str(), 0755);
  writeFile(mixed + "/Report.TXT", "r");
  writeFile(home / "renlist", "Report.TXT > Letter.TXT\r\n");
  session.setBatchDir(mixed);
  ShownamesForm& confirm = core.forms().frmShownames();
  EXPECT_EQ(confirm.path, lowerAscii(mixed + "/")) << "shown lower-cased";
  confirm.cmdOk_Click();
  EXPECT_EQ(listDir(mixed), Lines{"Letter.TXT"});
}

TEST_F(Execution, SameNameSucceedsAndLinksAreRenamedThemselves) {
  make({"same.txt", "target.txt"});
  ASSERT_EQ(::symlink("target.txt", (batchDir + "/link").c_str()), 0);
  run({"same.txt > same.txt", "link > link2"});
  EXPECT_EQ(onDisk(), (Lines{"link2", "same.txt", "target.txt"}));
  char buf[64] = {};
  ASSERT_GT(::readlink((batchDir + "/link2").c_str(), buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "target.txt");
  EXPECT_EQ(undolist(), "same.txt > same.txt\r\nlink2 > link\r\n");
}

TEST_F(Execution, BatchDirectoryThatVanishedFailsEveryEntry) {
  run({"a > b", "c > d"}, home / "no-such-dir/");
  EXPECT_EQ(unnameable(), "a > b\r\nc > d\r\n");
  EXPECT_EQ(undolist(), "");
}

// Failures a real file system cannot be made to produce for root, injected.
TEST_F(Execution, RenameRefusedByTheSystem) {
  make({"a", "b"});
  files.renameFault = [](const std::string& old) { return old == "a" ? EACCES : 0; };
  run({"a > a2", "b > b2"});
  EXPECT_EQ(onDisk(), (Lines{"a", "b2"}));
  EXPECT_EQ(undolist(), "b2 > b\r\n") << "the refused entry's line was taken back";
  EXPECT_EQ(unnameable(), "a > a2\r\n");
}

TEST_F(Execution, EntryWhoseUndoLineCannotBeWrittenIsNotRenamed) {
  make({"a", "b", "c"});
  files.journalFault = [](const std::string& line) { return line == "b2 > b" ? ENOSPC : 0; };
  run({"a > a2", "b > b2", "c > c2"});
  EXPECT_EQ(onDisk(), (Lines{"a2", "b", "c2"}));
  EXPECT_EQ(undolist(), "a2 > a\r\nc2 > c\r\n");
  EXPECT_EQ(unnameable(), "b > b2\r\n");
  EXPECT_EQ(windows.unname->items, Lines{"b > b2"});
}

TEST_F(Execution, FailureThatCannotBeAppendedIsStillCountedShownAndReported) {
  make({"a"});
  files.appendFault = [](const std::string& line) { return line == "gone > x" ? ENOSPC : 0; };
  run({"gone > x", "a > b", "gone2 > y"});
  EXPECT_EQ(unnameable(), "gone2 > y\r\n");
  ASSERT_NE(windows.unname, nullptr);
  // This batch's failures in the order they happened, the one the file could not take too.
  EXPECT_EQ(windows.unname->items, (Lines{"gone > x", "gone2 > y"}));
  EXPECT_FALSE(windows.undoButtonsVisible) << "1 success does not outnumber 2 failures";
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_EQ(windows.boxes[0].title, "OOPS !");
  EXPECT_NE(windows.boxes[0].prompt.find("No space left on device"), std::string::npos);

  // Nothing could be appended at all: the window still lists the failure.
  ::unlink((home / "unnameable").c_str());
  files.appendFault = [](const std::string&) { return ENOSPC; };
  windows.unname->items.clear();
  run({"missing > x"});
  EXPECT_EQ(windows.unname->items, Lines{"missing > x"});
}

}  // namespace
}  // namespace quorbix::test

namespace quorbix::test {
namespace {

// The system's request to end (SIGTERM at logout) stops the batch after the rename in
// progress: the rest stays as it was, every rename made has its undo line, and the history
// keeps the batch under the name that says it was cut off.
TEST_F(Execution, StopRequestEndsTheBatchAfterTheRenameInProgress) {
  make({"a.txt", "b.txt", "c.txt", "d.txt"});
  writeFile(home / "renlist",
            crlf({"a.txt > w.txt", "b.txt > x.txt", "c.txt > y.txt", "d.txt > z.txt"}));
  files.renameFault = [](const std::string& oldName) {
    if (oldName == "b.txt") requestStop();
    return 0;
  };
  const std::string history = home / "history";
  const BatchOutcome outcome =
      runBatch(files, planOfRenlist(files, batchDir), {home.path(), history});
  clearStopRequest();

  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.done, 2);
  EXPECT_EQ(outcome.failed, 0);
  EXPECT_EQ(onDisk(), (Lines{"c.txt", "d.txt", "w.txt", "x.txt"}));
  EXPECT_EQ(undolist(), "w.txt > a.txt\r\nx.txt > b.txt\r\n");
  const Lines kept = listDir(history);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find(" batch (interrupted).und"), std::string::npos) << kept[0];
  EXPECT_EQ(readFile(history + "/" + kept[0]), batchDir + "/\r\n" + undolist());
  EXPECT_EQ(outcome.historyFile, history + "/" + kept[0]);
  EXPECT_TRUE(outcome.historyProblem.empty()) << outcome.historyProblem;
}

// A request that comes during the last rename finds the batch through, and the program closes
// next: OK shows nothing more, neither the failure window nor a message about the history,
// and the confirmation window goes.
TEST_F(Execution, StopRequestDuringTheLastRenameShowsNothingMore) {
  make({"a.txt", "b.txt", "c.txt", "x.txt"});
  files.renameFault = [](const std::string& oldName) {
    if (oldName == "c.txt") requestStop();
    return 0;
  };
  // A history that cannot be written would be told in a message after the batch.
  session.core.setHistoryDir(home / "renlist/history");
  run({"a.txt > x.txt", "b.txt > y.txt", "c.txt > z.txt"});
  clearStopRequest();

  EXPECT_EQ(onDisk(), (Lines{"a.txt", "x.txt", "y.txt", "z.txt"}));
  EXPECT_EQ(undolist(), "y.txt > b.txt\r\nz.txt > c.txt\r\n");
  EXPECT_EQ(unnameable(), "a.txt > x.txt\r\n");
  EXPECT_EQ(windows.unname, nullptr) << "no failure window";
  EXPECT_TRUE(windows.boxes.empty());
  EXPECT_FALSE(windows.undoButtonsVisible);
  EXPECT_FALSE(core.forms().shownamesLoaded());
}

TEST_F(CoreFixture, ConfirmationListIsSortedWithoutRegardToCaseAndRemoveKeepsThatOrder) {
  writeFile(home / "renlist", crlf({"b.txt > 2.txt", "a.txt > 1.txt", "B.txt > 3.txt",
                                    "A.txt > 0.txt", "\xc3\xa9.txt > e.txt"}));
  session.setBatchDir(home.path());
  ShownamesForm& confirm = core.forms().frmShownames();
  const std::vector<std::string> sorted = {"Rename A.txt > 0.txt", "Rename a.txt > 1.txt",
                                           "Rename b.txt > 2.txt", "Rename B.txt > 3.txt",
                                           "Rename \xc3\xa9.txt > e.txt"};
  EXPECT_EQ(windows.shownames->entries, sorted);
  windows.shownames->selected = {1, 4};
  confirm.cmdRemove_Click();
  EXPECT_EQ(readFile(home / "renlist"), crlf({"A.txt > 0.txt", "b.txt > 2.txt", "B.txt > 3.txt"}));
  EXPECT_EQ(windows.shownames->captions[ShownamesLabel::Heading],
            "Selected 3 files in: " + lowerAscii(home.dir()));
  EXPECT_EQ(windows.shownames->captions[ShownamesLabel::Count], " 0") << "unchanged";
}

}  // namespace
}  // namespace quorbix::test

namespace quorbix::test {
namespace {

// Only an edited "renlist" or undo file can hold such a line; its undo line would split at
// the wrong " > " and rename another file.
TEST_F(CoreFixture, NewNameHoldingTheSeparatorFailsBeforeItsUndoLine) {
  writeFile(home / "a", "A");
  writeFile(home / "b.txt", "B");
  session.runBatch(home.path(), {"a > b.txt > x", "a > y >", "a > ok"});
  EXPECT_EQ(readFile(home / "undolist"), "ok > a\r\n");
  EXPECT_EQ(readFile(home / "unnameable"), crlf({"a > b.txt > x", "a > y >"}));
  EXPECT_EQ(readFile(home / "b.txt"), "B");
  EXPECT_EQ(readFile(home / "ok"), "A");
}

}  // namespace
}  // namespace quorbix::test

namespace quorbix::test {
namespace {

// The whole way a user goes: files picked in the file list, the Rename command, OK in the
// confirmation window, then UNDO answered Yes and OK again. Each case gets a program of its
// own in a fresh temporary directory.
struct Desk : Session {
  Desk() {
    ::mkdir(batch.c_str(), 0755);
    windows.dir = batch;
  }
  static std::string bytesOf(const std::string& name) { return "content of " + name; }
  void make(const Lines& names) {
    for (const auto& n : names) writeFile(batch + "/" + n, bytesOf(n));
  }
  // Every file of the batch directory listed, those in `picked` selected, and renamed with
  // the template `tmpl` and one digit: the confirmation window is left loaded.
  void renameCommand(const Lines& picked, const std::string& tmpl) {
    showFiles(listDir(batch), picked);
    setFields(tmpl, "", "1");
    pressRename();
  }
  // A list written by hand reaches the confirmation window as any undo file does, through
  // Undo Previous, which takes the batch directory from its first line.
  void loadList(const Lines& lines) {
    Lines file = {batch + "/"};
    file.insert(file.end(), lines.begin(), lines.end());
    writeFile(home / "list.und", crlf(file));
    windows.dialogAnswers = {home / "list.und"};
    core.Cmdundoprev_Click();
  }
  // The problems shown beside each entry, in the order shown.
  std::vector<std::pair<std::string, std::string>> marks() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < windows.shownames->entries.size(); ++i) {
      out.emplace_back(windows.shownames->entries[i], windows.shownames->problems[i]);
    }
    return out;
  }
  Lines problems() const { return windows.shownames->problems; }
  // The failures of the batch just run, each with its reason, from "unnameable" onwards.
  std::vector<std::pair<std::string, std::string>> failures() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (windows.unname == nullptr) return out;
    for (std::size_t i = 0; i < windows.unname->items.size(); ++i) {
      out.emplace_back(windows.unname->items[i], windows.unname->reasons[i]);
    }
    return out;
  }
  // Answers the UNDO question Yes and presses OK, the failure window of the batch before
  // closed with its OK first, so that it shows the failures of the UNDO alone.
  void undo() {
    if (core.forms().unnameLoaded()) core.forms().frmUnname().cmdOk_Click();
    core.cmdUndo_Click();
    ASSERT_TRUE(core.forms().shownamesLoaded());
    undoMarks = problems();
    pressOk();
  }
  // Each name of the batch directory holds the bytes of the file named in `from`.
  void expectHolding(const std::map<std::string, std::string>& from) const {
    Lines names;
    for (const auto& [now, was] : from) names.push_back(now);
    EXPECT_EQ(listDir(batch), names);
    for (const auto& [now, was] : from) {
      EXPECT_EQ(readFile(batch + "/" + now), bytesOf(was)) << now << " holds the bytes of " << was;
    }
  }
  std::string undolist() const { return readFile(home / "undolist"); }

  std::string batch = home / "batch";
  Lines undoMarks;  // the marks of the confirmation window that UNDO loaded
};

Lines nothingMarked(std::size_t n) { return Lines(n, std::string()); }

std::map<std::string, std::string> unchanged(const Lines& names) {
  std::map<std::string, std::string> same;
  for (const auto& n : names) same[n] = n;
  return same;
}

struct RenumberRow {
  const char* name;
  Lines files;    // all of them in the batch directory, in the order listed
  Lines picked;   // selected, numbered from 1 in that order
  Lines renlist;  // the batch the Rename command lists
  std::map<std::string, std::string> after;  // each name then, with the name it had before
  Lines undolist;                            // the renames in the order they were made
  Lines failures;
  Lines undone;  // the journal of the UNDO batch, again in the order its renames were made
};

// An ordinary batch runs as listed: a new name that is the old name of a file further down
// the list is still taken when its turn comes, so renumbering up fails but for its last
// entry, while renumbering down goes through. UNDO, whose chain runs the other way, is put in
// chain order and restores every name the batch changed.
TEST(WholeBatch, RenumberingEitherWayAndItsUndoRestoreEveryName) {
  const RenumberRow rows[] = {
      {"renumbering up: the first entry finds its new name taken",
       {"0.txt", "1.txt"},
       {"0.txt", "1.txt"},
       {"0.txt > 1.txt", "1.txt > 2.txt"},
       {{"0.txt", "0.txt"}, {"2.txt", "1.txt"}},
       {"2.txt > 1.txt"},
       {"0.txt > 1.txt"},
       {"1.txt > 2.txt"}},
      {"renumbering up, three files",
       {"0.txt", "1.txt", "2.txt"},
       {"0.txt", "1.txt", "2.txt"},
       {"0.txt > 1.txt", "1.txt > 2.txt", "2.txt > 3.txt"},
       {{"0.txt", "0.txt"}, {"1.txt", "1.txt"}, {"3.txt", "2.txt"}},
       {"3.txt > 2.txt"},
       {"0.txt > 1.txt", "1.txt > 2.txt"},
       {"2.txt > 3.txt"}},
      {"renumbering down",
       {"2.txt", "3.txt", "4.txt"},
       {"2.txt", "3.txt", "4.txt"},
       {"2.txt > 1.txt", "3.txt > 2.txt", "4.txt > 3.txt"},
       {{"1.txt", "2.txt"}, {"2.txt", "3.txt"}, {"3.txt", "4.txt"}},
       {"1.txt > 2.txt", "2.txt > 3.txt", "3.txt > 4.txt"},
       {},
       {"4.txt > 3.txt", "3.txt > 2.txt", "2.txt > 1.txt"}},
      {"renumbering down into a gap and along a chain",
       {"3.jpg", "4.jpg", "6.jpg"},
       {"3.jpg", "4.jpg", "6.jpg"},
       {"3.jpg > 1.jpg", "4.jpg > 2.jpg", "6.jpg > 3.jpg"},
       {{"1.jpg", "3.jpg"}, {"2.jpg", "4.jpg"}, {"3.jpg", "6.jpg"}},
       {"1.jpg > 3.jpg", "2.jpg > 4.jpg", "3.jpg > 6.jpg"},
       {},
       {"6.jpg > 3.jpg", "3.jpg > 1.jpg", "4.jpg > 2.jpg"}},
      // 2.txt is not in the batch: the far end of the chain stays blocked, and nothing moves.
      {"renumbering up onto a file left out",
       {"0.txt", "1.txt", "2.txt"},
       {"0.txt", "1.txt"},
       {"0.txt > 1.txt", "1.txt > 2.txt"},
       {{"0.txt", "0.txt"}, {"1.txt", "1.txt"}, {"2.txt", "2.txt"}},
       {},
       {"0.txt > 1.txt", "1.txt > 2.txt"},
       {}},
  };
  for (const RenumberRow& row : rows) {
    SCOPED_TRACE(row.name);
    Desk desk;
    desk.make(row.files);
    desk.renameCommand(row.picked, "#");
    EXPECT_EQ(readFile(desk.home / "renlist"), crlf(row.renlist));
    ASSERT_TRUE(desk.core.forms().shownamesLoaded());
    // The marks foresee exactly the failures that follow.
    Lines marked;
    for (const auto& [entry, problem] : desk.marks()) {
      if (!problem.empty()) marked.push_back(entry.substr(text::kRenamePrefix.size()));
    }
    Lines failing = row.failures;
    std::sort(failing.begin(), failing.end());
    EXPECT_EQ(marked, failing);

    desk.pressOk();
    desk.expectHolding(row.after);
    EXPECT_EQ(desk.undolist(), crlf(row.undolist));
    EXPECT_EQ(readFile(desk.home / "unnameable"), crlf(row.failures));

    desk.undo();
    EXPECT_EQ(desk.undoMarks, nothingMarked(row.undolist.size()));
    desk.expectHolding(unchanged(row.files));
    EXPECT_EQ(desk.undolist(), crlf(row.undone));
    EXPECT_EQ(desk.failures(), (std::vector<std::pair<std::string, std::string>>{}))
        << "UNDO restores every name";
  }
}

enum class Removed { kBeforeRename, kBeforeOk };

// 0.txt and 1.txt renumbered up, while 1.txt goes away: the file 0.txt becomes 1.txt, and
// under that name it is not taken for the 1.txt the list meant and renamed on to 2.txt.
// Gone before the confirmation window loads, the window says so; gone only before OK, the
// window marked the first entry, whose new name was still taken then.
TEST(WholeBatch, FileRenamedOnceWhenTheFileAheadOfItIsGone) {
  const struct {
    const char* name;
    Removed when;
    Lines marks;  // beside "0.txt > 1.txt" and "1.txt > 2.txt"
  } rows[] = {
      {"gone after the selection, before Rename",
       Removed::kBeforeRename,
       {"", "1.txt" + std::string(text::kReasonRenamedInBatch)}},
      {"gone after the confirmation window loaded, before OK",
       Removed::kBeforeOk,
       {joined({text::kReasonExists, "1.txt", text::kReasonExistsEnd}), ""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Desk desk;
    desk.make({"0.txt", "1.txt"});
    desk.showFiles({"0.txt", "1.txt"}, {"0.txt", "1.txt"});
    if (row.when == Removed::kBeforeRename) ::unlink((desk.batch + "/1.txt").c_str());
    desk.setFields("#", "", "1");
    desk.pressRename();
    EXPECT_EQ(readFile(desk.home / "renlist"), crlf({"0.txt > 1.txt", "1.txt > 2.txt"}));
    ASSERT_TRUE(desk.core.forms().shownamesLoaded());
    EXPECT_EQ(desk.problems(), row.marks);
    if (row.when == Removed::kBeforeOk) ::unlink((desk.batch + "/1.txt").c_str());

    desk.pressOk();
    desk.expectHolding({{"1.txt", "0.txt"}});
    EXPECT_EQ(desk.undolist(), "1.txt > 0.txt\r\n") << "one rename, made once";
    EXPECT_EQ(desk.failures(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"1.txt > 2.txt", "1.txt" + std::string(text::kReasonRenamedInBatch)}}));

    desk.undo();
    desk.expectHolding({{"0.txt", "0.txt"}});
    EXPECT_EQ(desk.failures(), (std::vector<std::pair<std::string, std::string>>{}));
  }
}

struct ListRow {
  const char* name;
  Lines files;
  Lines lines;
  std::vector<std::pair<std::string, std::string>> marks;  // entry and problem, as shown
  std::map<std::string, std::string> after;
  std::vector<std::pair<std::string, std::string>> failures;  // line and reason
};

// A list that would move one file twice, or swap two files, is marked before OK as it then
// fails; UNDO brings back whatever it did rename.
TEST(WholeBatch, ListThatWouldRenameAFileTwiceOrSwapIsMarkedAndFails) {
  const std::string twice(text::kReasonRenamedInBatch);
  const ListRow rows[] = {
      {"rotation through a free name",
       {"a", "b"},
       {"a > t", "b > a", "t > b"},
       {{"Rename a > t", ""}, {"Rename b > a", ""}, {"Rename t > b", "t" + twice}},
       {{"a", "b"}, {"t", "a"}},
       {{"t > b", "t" + twice}}},
      {"name freed and taken back",
       {"a", "b"},
       {"a > x", "b > a", "x > a"},
       {{"Rename a > x", ""}, {"Rename b > a", ""}, {"Rename x > a", "x" + twice}},
       {{"a", "b"}, {"x", "a"}},
       {{"x > a", "x" + twice}}},
      {"swap",
       {"a", "b"},
       {"a > b", "b > a"},
       {{"Rename a > b", "A file named b already exists."},
        {"Rename b > a", "A file named a already exists."}},
       {{"a", "a"}, {"b", "b"}},
       {{"a > b", "A file named b already exists."}, {"b > a", "A file named a already exists."}}},
      {"cycle of three",
       {"a", "b", "c"},
       {"b > c", "c > a", "a > b"},
       {{"Rename a > b", "A file named b already exists."},
        {"Rename b > c", "A file named c already exists."},
        {"Rename c > a", "A file named a already exists."}},
       {{"a", "a"}, {"b", "b"}, {"c", "c"}},
       {{"b > c", "A file named c already exists."},
        {"c > a", "A file named a already exists."},
        {"a > b", "A file named b already exists."}}},
  };
  for (const ListRow& row : rows) {
    SCOPED_TRACE(row.name);
    Desk desk;
    desk.make(row.files);
    desk.loadList(row.lines);
    ASSERT_TRUE(desk.core.forms().shownamesLoaded());
    EXPECT_EQ(desk.marks(), row.marks);

    desk.pressOk();
    desk.expectHolding(row.after);
    EXPECT_EQ(desk.failures(), row.failures);
    ASSERT_NE(desk.windows.unname, nullptr);
    EXPECT_TRUE(desk.windows.unnameShown);

    desk.undo();
    desk.expectHolding(unchanged(row.files));
    EXPECT_EQ(desk.failures(), (std::vector<std::pair<std::string, std::string>>{}));
  }
}

}  // namespace
}  // namespace quorbix::test
