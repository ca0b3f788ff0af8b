// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history owns only what it wrote: it knows its files by the names it gives them,
// prunes none of the user's files kept beside them, and prunes only when a batch has added a
// file of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "batch/stop.h"
#include "corefixture.h"
#include "hookedfileops.h"
#include "rules/history.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

TEST(HistoryOwnNames, KindOfEachName) {
  const std::string stamp = "2024-05-01 14.03.22 ";
  const struct Row {
    const char* name;
    std::string file;
    std::optional<HistoryKind> kind;
  } rows[] = {
      {"finished", stamp + "Photos.und", HistoryKind::kFinished},
      {"copy 2", stamp + "Photos 2.und", HistoryKind::kFinished},
      {"interrupted", stamp + "Photos (interrupted).und", HistoryKind::kInterrupted},
      {"copy 3 interrupted", stamp + "Photos 3 (interrupted).und", HistoryKind::kInterrupted},
      {"offered", stamp + "Photos (interrupted, offered).und", HistoryKind::kOffered},
      {"copy 2 offered", stamp + "Photos 2 (interrupted, offered).und", HistoryKind::kOffered},
      {"stopped", stamp + "Photos (stopped).und", HistoryKind::kStopped},
      {"copy 2 stopped", stamp + "Photos 2 (stopped).und", HistoryKind::kStopped},
      {"a label of bytes that are not UTF-8, as older files have", stamp + "caf\xe9.und",
       HistoryKind::kFinished},
      {"the user's notes", "my notes.und", std::nullopt},
      {"a saved undo file", "WEDDING.UND.und", std::nullopt},
      {"the user's file marked like a batch", "my notes (interrupted).und", std::nullopt},
      {"the extension in capitals", stamp + "Photos.UND", std::nullopt},
      {"another extension after it", stamp + "Photos.und.bak", std::nullopt},
      {"an editor's copy", stamp + "Photos.und~", std::nullopt},
      {"no label", stamp + ".und", std::nullopt},
      {"a blank ending the label", stamp + "Photos .und", std::nullopt},
      {"a character the history never writes", stamp + "Pho:tos.und", std::nullopt},
      {"colons in the time", "2024-05-01 14:03:22 Photos.und", std::nullopt},
      {"a digit short", "2024-5-01 14.03.22 Photos.und", std::nullopt},
      {"a letter for a digit", "2024-05-0x 14.03.22 Photos.und", std::nullopt},
      {"no blank before the label", "2024-05-01 14.03.22Photos.und", std::nullopt},
      {"words before the time", "copy of " + stamp + "Photos.und", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(historyKind(row.file), row.kind) << row.file;
  }
}

// Whatever folder a batch ran in, its file is the history's own, and stays so once offered.
TEST(HistoryOwnNames, EveryNameTheHistoryGivesIsItsOwn) {
  std::tm started{};
  started.tm_year = 2024 - 1900;
  started.tm_mday = 1;
  const std::string dirs[] = {"/home/me/Photos/",
                              "/",
                              "/x/a:b*c?/",
                              "/x/caf\xe9/",
                              "/x/.../",
                              "/x/name. . /",
                              "/x/" + std::string(120, 'n') + "/"};
  for (const std::string& dir : dirs) {
    const std::string label = historyLabel(dir);
    for (int copy : {1, 2, 9999}) {
      SCOPED_TRACE(dir + " copy " + std::to_string(copy));
      const std::string interrupted = historyFileName(started, label, copy, true);
      EXPECT_EQ(historyKind(historyFileName(started, label, copy, false)), HistoryKind::kFinished);
      EXPECT_EQ(historyKind(interrupted), HistoryKind::kInterrupted) << interrupted;
      const std::string offered = offeredHistoryName(interrupted);
      EXPECT_EQ(historyKind(offered), HistoryKind::kOffered) << offered;
      const std::string base = interrupted.substr(0, interrupted.size() - 18);
      EXPECT_EQ(offered, base + " (interrupted, offered).und");
      const std::string stopped = stoppedHistoryName(historyFileName(started, label, copy, false));
      EXPECT_EQ(historyKind(stopped), HistoryKind::kStopped) << stopped;
      EXPECT_EQ(stopped, base + " (stopped).und");
    }
  }
}

void setModified(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class HistoryOwn : public CoreFixtureOver<HookedFileOps> {
 protected:
  HistoryOwn() {
    photos = home / "Photos";
    historyDir = home / "history";
    ::mkdir(photos.c_str(), 0755);
    ::mkdir(historyDir.c_str(), 0700);
    for (const char* name : {"a.jpg", "b.jpg"}) writeFile(photos + "/" + name, name);
    core.setHistoryDir(historyDir);
  }

  // The history's own files of older batches, the oldest first: every tenth of a batch that
  // never ended, every tenth another of one offered back.
  static std::string ownName(int age) {
    const std::string base = "2001-09-09 01.46.40 Old " + std::to_string(100 + age);
    if (age % 10 == 9) return base + " (interrupted).und";
    if (age % 10 == 4) return base + " (interrupted, offered).und";
    return base + ".und";
  }
  Lines ownFiles() {
    Lines own;
    for (const std::string& name : listDir(historyDir)) {
      if (historyKind(name)) own.push_back(name);
    }
    return own;
  }

  std::string photos;
  std::string historyDir;
};

// The history full with 100 files of its own, and the user's files beside them, older than
// any: a batch prunes the oldest of its own alone, and a batch that renames nothing prunes
// nothing.
TEST_F(HistoryOwn, PrunesItsOwnFilesOnlyAndOnlyWhenABatchAddedOne) {
  for (int age = 0; age < 100; ++age) {
    const std::string path = historyDir + "/" + ownName(age);
    writeFile(path, "old " + std::to_string(age) + "\r\n");
    setModified(path, 1'000'000'000 - 60 * age);
  }
  const struct {
    const char* name;
    std::string bytes;
  } users[] = {{"my notes.und", "Ask Anna about the wedding photos.\n"},
               {"WEDDING.UND.und", "/home/me/Wedding/\r\nIMG1.JPG > a.jpg\r\n"}};
  for (const auto& user : users) {
    writeFile(historyDir + "/" + user.name, user.bytes);
    setModified(historyDir + "/" + user.name, 1);
  }
  auto userFilesKept = [&] {
    for (const auto& user : users) {
      EXPECT_EQ(readFile(historyDir + "/" + user.name), user.bytes) << user.name;
    }
  };
  Lines own = ownFiles();
  ASSERT_EQ(own.size(), 100u);

  // Every rename fails: no file added, none pruned.
  session.runBatch(photos, {"missing.jpg > x.jpg"});
  EXPECT_EQ(ownFiles(), own);
  userFilesKept();

  session.runBatch(photos, {"a.jpg > pic1.jpg"});
  Lines now = ownFiles();
  ASSERT_EQ(now.size(), 100u);
  Lines added, pruned;
  std::set_difference(now.begin(), now.end(), own.begin(), own.end(), std::back_inserter(added));
  std::set_difference(own.begin(), own.end(), now.begin(), now.end(), std::back_inserter(pruned));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(added[0].ends_with(" Photos.und")) << added[0];
  EXPECT_EQ(pruned, Lines{ownName(99)}) << "the oldest of its own, interrupted as it was";
  userFilesKept();

  // A batch the system stopped keeps its interrupted file, and has added it all the same.
  own = now;
  files.afterRename = [](const std::string&, int) { requestStop(); };
  session.runBatch(photos, {"b.jpg > pic2.jpg", "pic1.jpg > a.jpg"});
  clearStopRequest();
  now = ownFiles();
  ASSERT_EQ(now.size(), 100u);
  added.clear();
  pruned.clear();
  std::set_difference(now.begin(), now.end(), own.begin(), own.end(), std::back_inserter(added));
  std::set_difference(own.begin(), own.end(), now.begin(), now.end(), std::back_inserter(pruned));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(historyKind(added[0]), HistoryKind::kInterrupted) << added[0];
  EXPECT_EQ(pruned, Lines{ownName(98)});
  userFilesKept();
  EXPECT_EQ(listDir(historyDir).size(), 102u);
}

}  // namespace
}  // namespace quorbix::test
