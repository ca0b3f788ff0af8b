// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of the undo history that never ended is offered back at the next start: once, the
// newest first, never while a window still runs it; Yes takes it back as Undo Previous does,
// No leaves it in the history for Undo Previous.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "batch/stop.h"
#include "corefixture.h"
#include "forms/shownamesform.h"
#include "hookedfileops.h"
#include "rules/history.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kStamp = "2024-05-01 14.03.22 ";

void setModified(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The question about a batch in `dir` that made `renames`, with `others` more such batches.
std::string question(const std::string& dir, const std::string& renames,
                     const std::string& others = "") {
  std::string q = std::string(text::kInterruptedStart) + dir +
                  std::string(text::kInterruptedAfter) + renames + "\r" +
                  std::string(text::kInterruptedQuestion) + "\r" +
                  std::string(text::kInterruptedNoKeeps);
  if (!others.empty()) q += "\r" + std::string(text::kInterruptedOthersStart) + others;
  return q;
}

class Interrupted : public CoreFixtureOver<HookedFileOps> {
 protected:
  Interrupted() {
    photos = home / "Photos";
    historyDir = home / "history";
    ::mkdir(photos.c_str(), 0755);
    ::mkdir(historyDir.c_str(), 0700);
    core.setHistoryDir(historyDir);
  }

  // Leaves `bytes` in the history under `name`, changed last at `modified`; its path.
  std::string leave(const std::string& name, const std::string& bytes,
                    std::time_t modified = 1'700'000'000) {
    const std::string path = historyDir + "/" + name;
    writeFile(path, bytes);
    setModified(path, modified);
    return path;
  }
  // The undo file of a batch in `dir` that was killed after its `undoLines`.
  std::string leaveKilled(const std::string& label, const std::string& dir, const Lines& undoLines,
                          std::time_t modified = 1'700'000'000) {
    Lines lines{dir};
    lines.insert(lines.end(), undoLines.begin(), undoLines.end());
    return leave(kStamp + label + " (interrupted).und", crlf(lines), modified);
  }
  static std::string offered(const std::string& label) {
    return kStamp + label + " (interrupted, offered).und";
  }
  Lines history() { return listDir(historyDir); }
  Lines prompts() {
    Lines said;
    for (const MessageBoxCall& box : windows.boxes) said.push_back(box.prompt);
    return said;
  }

  std::string photos;
  std::string historyDir;
};

TEST_F(Interrupted, YesTakesTheBatchBackInChainOrderAndTheNextStartAsksNothing) {
  // The killed batch renamed 2.txt to 3.txt, then 1.txt to 2.txt: its undo lines free the
  // names in the other order, which only the chain order of an undo batch follows.
  writeFile(photos + "/2.txt", "one");
  writeFile(photos + "/3.txt", "two");
  writeFile(photos + "/c.jpg", "c");
  const std::string bytes = crlf({photos + "/", "3.txt > 2.txt", "2.txt > 1.txt"});
  leave(std::string(kStamp) + "Photos (interrupted).und", bytes);
  writeFile(home / "undolist", "earlier.txt > journal.txt\r\n");

  core.offerInterruptedBatch();
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_EQ(windows.boxes[0].title, "QUORBIX");
  EXPECT_EQ(windows.boxes[0].buttons, Buttons::YesNo);
  EXPECT_EQ(windows.boxes[0].prompt, question(photos + "/", "2 renames."));
  // The file stays in the history, its bytes as they were, under the name of an offered batch.
  EXPECT_EQ(history(), Lines{offered("Photos")});
  EXPECT_EQ(readFile(historyDir + "/" + offered("Photos")), bytes);

  // Yes: the confirmation window of its undo, as Undo Previous opens it after its question.
  ASSERT_TRUE(windows.shownamesShown);
  EXPECT_EQ(readFile(home / "undolist"), crlf({"3.txt > 2.txt", "2.txt > 1.txt"}));
  EXPECT_EQ(core.state().path, photos + "/");
  EXPECT_EQ(windows.dir, photos + "/") << "the directory list moves to the batch's folder";
  session.pressOk();
  EXPECT_EQ(listDir(photos), (Lines{"1.txt", "2.txt", "c.jpg"}));
  EXPECT_EQ(readFile(photos + "/1.txt"), "one");
  EXPECT_EQ(readFile(photos + "/2.txt"), "two");
  EXPECT_FALSE(windows.undoButtonsVisible) << "an undo batch offers no UNDO of its own";
  EXPECT_EQ(windows.boxes.size(), 1u) << "no UNDO question after the question at start";

  // A later start asks nothing.
  Session later;
  later.core.setHistoryDir(historyDir);
  later.core.offerInterruptedBatch();
  EXPECT_EQ(later.windows.boxes.size(), 0u);
}

TEST_F(Interrupted, NoLeavesTheBatchInTheHistoryForUndoPrevious) {
  writeFile(photos + "/pic1.jpg", "a");
  const std::string bytes = crlf({photos + "/", "pic1.jpg > a.jpg"});
  leave(std::string(kStamp) + "Photos 2 (interrupted).und", bytes);
  writeFile(home / "undolist", "earlier.txt > journal.txt\r\n");
  session.setBatchDir("/kept/");
  windows.yesNoAnswers = {Answer::No};

  core.offerInterruptedBatch();
  EXPECT_EQ(prompts(), Lines{question(photos + "/", "1 rename.")});
  EXPECT_FALSE(windows.shownamesShown);
  EXPECT_EQ(readFile(home / "undolist"), "earlier.txt > journal.txt\r\n");
  EXPECT_EQ(core.state().path, "/kept/");
  EXPECT_EQ(listDir(photos), Lines{"pic1.jpg"});
  EXPECT_EQ(history(), Lines{offered("Photos 2")});
  core.offerInterruptedBatch();
  EXPECT_EQ(windows.boxes.size(), 1u) << "offered once";

  // Undo Previous still takes it back from the history.
  windows.dialogAnswers = {historyDir + "/" + offered("Photos 2")};
  core.Cmdundoprev_Click();
  session.pressOk();
  EXPECT_EQ(listDir(photos), Lines{"a.jpg"});
  EXPECT_EQ(readFile(historyDir + "/" + offered("Photos 2")), bytes);
}

// With several, each start offers the newest one left and counts the others.
TEST_F(Interrupted, NewestFirstAndTheOthersCounted) {
  const struct {
    const char* folder;
    std::time_t modified;
  } batches[] = {{"Oldest", 100}, {"Newest", 300}, {"Middle", 200}};
  for (const auto& batch : batches) {
    const std::string dir = home / batch.folder;
    ::mkdir(dir.c_str(), 0755);
    leaveKilled(batch.folder, dir + "/", {"x.jpg > y.jpg"}, batch.modified);
  }
  // Newer than all of them, but not interrupted batches waiting to be offered.
  leave(std::string(kStamp) + "Done.und", crlf({photos + "/", "x.jpg > y.jpg"}), 900);
  leave(offered("Seen"), crlf({photos + "/", "x.jpg > y.jpg"}), 900);

  const struct {
    const char* folder;
    const char* others;
  } asked[] = {{"Newest", "2 other interrupted batches."},
               {"Middle", "1 other interrupted batch."},
               {"Oldest", ""}};
  for (const auto& expected : asked) {
    SCOPED_TRACE(expected.folder);
    windows.boxes.clear();
    windows.yesNoAnswers = {Answer::No};
    core.offerInterruptedBatch();
    EXPECT_EQ(prompts(),
              Lines{question(home / expected.folder + "/", "1 rename.", expected.others)});
  }
  windows.boxes.clear();
  core.offerInterruptedBatch();
  EXPECT_EQ(prompts(), Lines{});
}

// Files of the history that are not offered, each alone there: nothing is asked, and the file
// keeps its name and bytes.
TEST_F(Interrupted, WhatIsNotOffered) {
  const std::string killed = std::string(kStamp) + "Photos (interrupted).und";
  const std::string undo = crlf({photos + "/", "x.jpg > y.jpg"});
  struct Row {
    const char* name;
    std::string file;
    std::string bytes;
    // Run with the file in place, around the offer; empty for none.
    std::function<void(const std::string& path, const std::function<void()>& offer)> around;
  } rows[] = {
      {"held by a running batch", killed, undo,
       [](const std::string& path, const std::function<void()>& offer) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::flock(fd, LOCK_EX), 0);
         offer();
         ::close(fd);
       }},
      {"the directory line alone", killed, crlf({photos + "/"}), {}},
      {"empty, as a batch's file before its lock", killed, "", {}},
      {"its folder is gone", killed, crlf({home / "gone/", "x.jpg > y.jpg"}), {}},
      {"not an undo file", killed, crlf({"", "x.jpg > y.jpg"}), {}},
      {"a batch that ended", std::string(kStamp) + "Photos.und", undo, {}},
      {"already offered", offered("Photos"), undo, {}},
      {"the user's own file", "my notes (interrupted).und", undo, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = leave(row.file, row.bytes);
    windows.boxes.clear();
    auto offer = [&] { core.offerInterruptedBatch(); };
    if (row.around) {
      row.around(path, offer);
    } else {
      offer();
    }
    EXPECT_EQ(prompts(), Lines{});
    EXPECT_EQ(history(), Lines{row.file});
    EXPECT_EQ(readFile(path), row.bytes);
    EXPECT_FALSE(windows.shownamesShown);
    ::unlink(path.c_str());
  }

  // A folder under an interrupted batch's name holds no batch either.
  ASSERT_EQ(::mkdir((historyDir + "/" + killed).c_str(), 0700), 0);
  core.offerInterruptedBatch();
  EXPECT_EQ(prompts(), Lines{});
}

// A file left as it was waits for a later start: once its lock is free, once its folder is
// back.
TEST_F(Interrupted, OfferedOnceWhatKeptItBackIsGone) {
  const std::string gone = home / "Card";
  leaveKilled("Card", gone + "/", {"x.jpg > y.jpg"});
  core.offerInterruptedBatch();
  EXPECT_EQ(prompts(), Lines{}) << "the memory card is not mounted";
  ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
  windows.yesNoAnswers = {Answer::No};
  core.offerInterruptedBatch();
  EXPECT_EQ(prompts(), Lines{question(gone + "/", "1 rename.")});
}

// The lock of a batch that runs: another window started meanwhile asks nothing; once the batch
// has stopped, cut short by the system, its file is offered.
TEST_F(Interrupted, BatchRunningInAnotherWindowIsNotOffered) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeFile(photos + "/" + name, name);
  Session other;  // another window of the program, with a home of its own
  other.core.setHistoryDir(historyDir);
  files.setCurrentDir(home.path());

  other.windows.yesNoAnswers = {Answer::No};
  files.afterRename = [&](const std::string& oldName, int) {
    if (oldName == "a.jpg") other.core.offerInterruptedBatch();
    if (oldName == "b.jpg") requestStop();
  };
  session.runBatch(photos, {"a.jpg > pic1.jpg", "b.jpg > pic2.jpg", "c.jpg > pic3.jpg"});
  clearStopRequest();
  EXPECT_EQ(other.windows.boxes.size(), 0u) << "the batch was running";
  const Lines kept = history();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(historyKind(kept[0]), HistoryKind::kInterrupted) << kept[0];

  // Each window works in its own home.
  files.setCurrentDir(other.home.path());
  other.windows.yesNoAnswers = {Answer::Yes};
  other.core.offerInterruptedBatch();
  ASSERT_EQ(other.windows.boxes.size(), 1u);
  EXPECT_EQ(other.windows.boxes[0].prompt, question(photos + "/", "2 renames."));
  other.pressOk();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg", "c.jpg"}));
}

}  // namespace
}  // namespace quorbix::test
