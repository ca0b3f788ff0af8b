// SPDX-License-Identifier: GPL-3.0-or-later
// A batch that the user stops while it runs (Escape or the close box of the confirmation
// window, on a slow drive): it ends after the rename in progress, the entries whose turn had
// not come are failures with that reason, UNDO takes back exactly the renames made, and the
// undo history names the batch as stopped. And the progress the window shows meanwhile.
#include "batch/stop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "batch/batchprogress.h"
#include "corefixture.h"
#include "forms/unnameform.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;
using Listed = std::vector<std::pair<std::string, std::string>>;

TEST(BatchProgressText, CountsAndTheStop) {
  struct Row {
    const char* name;
    long handled, planned;
    bool stopping;
    const char* expected;
  } rows[] = {
      {"under way", 40, 400, false, "40 of 400 done. Escape stops."},
      {"at the start", 0, 32767, false, "0 of 32767 done. Escape stops."},
      {"stop asked", 41, 400, true, "41 of 400 done. Stopping..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(progressText(row.handled, row.planned, row.stopping), row.expected);
  }
}

const Lines kFiles = {"a.txt", "b.txt", "c.txt", "d.txt", "taken.txt"};
const std::string kStopped(text::kReasonStopped);

class StoppedBatch : public CoreFixtureOver<HookedFileOps> {
 protected:
  StoppedBatch() {
    batch = home / "batch";
    ::mkdir(batch.c_str(), 0755);
    for (const std::string& name : kFiles) writeFile(batch + "/" + name, name);
    core.setHistoryDir(home / "history");
    // What the window's display holds as each rename is tried; the user's stop asked while
    // the rename from `stopAt` is in progress, the system's while the one from `systemStopAt`.
    files.renameFault = [this](const std::string& oldName) {
      BatchProgress* progress = windows.shownames->running;
      seen.push_back(progress->handled.load());
      planned = progress->planned;
      if (oldName == stopAt) progress->stopAsked = true;
      if (oldName == systemStopAt) requestStop();
      return 0;
    };
  }
  ~StoppedBatch() override { clearStopRequest(); }

  void run(const Lines& lines) {
    session.runBatch(batch, lines);
    EXPECT_FALSE(core.forms().shownamesLoaded()) << "the window unloads after its batch";
  }
  Lines history() const { return listDir(home / "history"); }
  // What the failure window lists, each entry with its reason.
  Listed failures() const {
    Listed out;
    if (windows.unname == nullptr) return out;
    for (std::size_t i = 0; i < windows.unname->items.size(); ++i) {
      out.emplace_back(windows.unname->items[i], windows.unname->reasons[i]);
    }
    return out;
  }

  std::string batch;
  std::string stopAt, systemStopAt;
  std::vector<long> seen;
  long planned = -1;
};

TEST_F(StoppedBatch, EndsAfterTheRenameInProgressAndListsTheRest) {
  stopAt = "b.txt";
  run({"a.txt > w.txt", "b.txt > x.txt", "c.txt > y.txt", "d.txt > z.txt"});

  EXPECT_EQ(seen, (std::vector<long>{0, 1})) << "no rename after the one in progress";
  EXPECT_EQ(listDir(batch), (Lines{"c.txt", "d.txt", "taken.txt", "w.txt", "x.txt"}));
  EXPECT_EQ(readFile(home / "undolist"), "w.txt > a.txt\r\nx.txt > b.txt\r\n");
  EXPECT_EQ(readFile(home / "unnameable"), "c.txt > y.txt\r\nd.txt > z.txt\r\n");
  EXPECT_EQ(failures(), (Listed{{"c.txt > y.txt", kStopped}, {"d.txt > z.txt", kStopped}}));
  EXPECT_TRUE(windows.unnameShown);
  EXPECT_TRUE(windows.undoButtonsVisible) << "2 renames, and no rename failed";

  const Lines kept = history();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].ends_with(" batch (stopped).und")) << kept[0];
  EXPECT_EQ(readFile(home / "history" + "/" + kept[0]),
            batch + "/\r\n" + readFile(home / "undolist"));

  // UNDO takes back the two renames made, and only those.
  core.forms().frmUnname().cmdOk_Click();
  stopAt.clear();
  core.cmdUndo_Click();
  session.pressOk();
  EXPECT_EQ(listDir(batch), kFiles);
  EXPECT_EQ(windows.unname, nullptr) << "the undo failed nowhere";
}

// The undo buttons follow what the batch did: the entries a stop left untried are no renames
// that failed. The history keeps a stopped batch that renamed something, under that name.
TEST_F(StoppedBatch, UndoButtonsAndHistoryFollowWhatWasDone) {
  struct Row {
    const char* name;
    std::string stopAt;
    Lines renlist;
    bool undoButtons;
    Listed failures;
    const char* historyEnd;
  } rows[] = {
      {"stopped at the first rename",
       "a.txt",
       {"a.txt > w.txt", "b.txt > x.txt"},
       true,
       {{"b.txt > x.txt", kStopped}},
       " batch (stopped).und"},
      {"a failure before the stop, as many as the renames",
       "c.txt",
       {"b.txt > taken.txt", "c.txt > y.txt", "d.txt > z.txt"},
       false,
       {{"b.txt > taken.txt", "A file named taken.txt already exists."},
        {"d.txt > z.txt", kStopped}},
       " batch (stopped).und"},
      {"more renames than failures",
       "d.txt",
       {"b.txt > taken.txt", "c.txt > y.txt", "d.txt > z.txt", "a.txt > w.txt"},
       true,
       {{"b.txt > taken.txt", "A file named taken.txt already exists."},
        {"a.txt > w.txt", kStopped}},
       " batch (stopped).und"},
      {"not stopped", "", {"a.txt > w.txt", "b.txt > x.txt"}, true, {}, " batch.und"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& name : listDir(batch)) ::unlink((batch + "/" + name).c_str());
    for (const std::string& name : kFiles) writeFile(batch + "/" + name, name);
    for (const std::string& name : history()) ::unlink((home / "history" + "/" + name).c_str());
    if (core.forms().unnameLoaded()) core.forms().frmUnname().cmdOk_Click();
    windows.undoButtonsVisible = false;
    stopAt = row.stopAt;

    run(row.renlist);
    EXPECT_EQ(windows.undoButtonsVisible, row.undoButtons);
    EXPECT_EQ(failures(), row.failures);
    const Lines kept = history();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].ends_with(row.historyEnd)) << kept[0];
  }
}

// Stopped before its first rename, the batch renamed nothing: every entry is listed, no undo
// file is left in the history, and the undo buttons keep their state.
TEST_F(StoppedBatch, StoppedBeforeAnyRename) {
  files.journalFault = [this](const std::string&) {
    windows.shownames->running->stopAsked = true;
    return EIO;
  };
  run({"a.txt > w.txt", "b.txt > x.txt", "c.txt > y.txt"});
  EXPECT_EQ(listDir(batch), kFiles);
  const Listed listed = failures();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].first, "a.txt > w.txt") << "its journal line failed";
  EXPECT_NE(listed[0].second, kStopped);
  EXPECT_EQ(Listed(listed.begin() + 1, listed.end()),
            (Listed{{"b.txt > x.txt", kStopped}, {"c.txt > y.txt", kStopped}}));
  EXPECT_TRUE(history().empty());
  EXPECT_FALSE(windows.undoButtonsVisible);
}

// The system's request to end comes before the user's: the program closes next, so nothing
// is listed and the history keeps its interrupted name, as after a crash.
TEST_F(StoppedBatch, TheSystemsStopComesFirst) {
  stopAt = "b.txt";
  systemStopAt = "b.txt";
  run({"a.txt > w.txt", "b.txt > x.txt", "c.txt > y.txt"});
  EXPECT_EQ(listDir(batch), (Lines{"c.txt", "d.txt", "taken.txt", "w.txt", "x.txt"}));
  EXPECT_EQ(windows.unname, nullptr);
  EXPECT_FALSE(fileExists(home / "unnameable"));
  const Lines kept = history();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].ends_with(" batch (interrupted).und")) << kept[0];
}

// The window is handed the batch with its planned count, and the count of entries gone
// through grows by one for each, failed ones too.
TEST_F(StoppedBatch, ProgressCountsEveryEntry) {
  run({"a.txt > w.txt", "b.txt > taken.txt", "missing > v.txt", "c.txt > y.txt"});
  EXPECT_EQ(planned, 4);
  EXPECT_EQ(seen, (std::vector<long>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace quorbix::test
