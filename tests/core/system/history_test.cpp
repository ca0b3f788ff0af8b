// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history: the names of its files, what a batch leaves there, how it keeps to its
// size, a batch that goes on as usual when the history fails; and the files the user chooses
// for Save Undo, Save list and Undo Previous, which are a message when they fail.
#include "rules/history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <regex>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// std::tm counts years from 1900 and months from 0, so 2024-01-05 is held as tm_year 124 and
// tm_mon 0. The weekday, day of the year and daylight-saving fields stay zero, so the result
// serves for formatting these six fields and not for finding a weekday.
std::tm localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(HistoryNames, FileName) {
  const std::tm early = localTime(2024, 1, 5, 7, 8, 9);
  const std::tm late = localTime(1999, 12, 31, 23, 59, 58);
  struct Row {
    const char* name;
    // A reference, so `early` and `late` have to be declared before the table and outlive it.
    const std::tm& started;
    // Copy 1 is the plain name. From 2 on the number stands after the label and before the
    // interrupted mark.
    int copy;
    bool interrupted;
    const char* expected;
  } rows[] = {
      {"fields zero-padded", early, 1, false, "2024-01-05 07.08.09 Photos.und"},
      {"December, two-digit fields", late, 1, false, "1999-12-31 23.59.58 Photos.und"},
      {"copy 2", early, 2, false, "2024-01-05 07.08.09 Photos 2.und"},
      {"copy 3", early, 3, false, "2024-01-05 07.08.09 Photos 3.und"},
      {"interrupted", early, 1, true, "2024-01-05 07.08.09 Photos (interrupted).und"},
      {"copy 2 interrupted", early, 2, true, "2024-01-05 07.08.09 Photos 2 (interrupted).und"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(historyFileName(row.started, "Photos", row.copy, row.interrupted), row.expected);
  }
}

// A label holds at most 100 bytes and the cut never splits a character. An "a" and 60 two-byte
// characters make 121 bytes; 49 of them reach 99 and a 50th would reach 101, so 49 stay. Blanks
// are stripped after the cut as well: 99 letters and a blank fill the 100 bytes, and then the
// blank goes.
TEST(HistoryNames, LabelSurvivesACopyToFat) {
  const std::string twoByte = "\xc3\xa9";           // é
  const std::string threeByte = "\xe2\x82\xac";     // €
  const std::string fourByte = "\xf0\x9f\x93\xb7";  // a camera
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Row {
    const char* name;
    // One of the paths below is written as two adjacent literals because a hex escape takes in
    // each hex digit that follows it, and the "b" after \x80 would be read as part of the number.
    std::string batchDir;
    // Bytes that do not form valid UTF-8 become one underscore each, not one for the whole
    // sequence: the three bytes of the surrogate give "___", the four beyond U+10FFFF give "____".
    std::string expected;
  } rows[] = {
      {"last component", "/home/me/Photos/", "Photos"},
      {"without the final slash", "/home/me/Photos", "Photos"},
      {"root", "/", "root"},
      {"FAT's forbidden characters", "/x/a\\b:c*d?e\"f<g>h|i/", "a_b_c_d_e_f_g_h_i"},
      {"control characters", "/x/tab\there\x01\x7f/", "tab_here__"},
      {"other characters kept", "/x/Fotos " + twoByte + "t" + twoByte + " 2024/",
       "Fotos " + twoByte + "t" + twoByte + " 2024"},
      {"dots and blanks at the end", "/x/name. . /", "name"},
      {"dots alone", "/x/.../", "folder"},
      {"100 bytes kept whole", "/x/" + std::string(100, 'n') + "/", std::string(100, 'n')},
      {"101 bytes cut to 100", "/x/" + std::string(101, 'n') + "/", std::string(100, 'n')},
      {"cut before a 2-byte character", "/x/a" + times(twoByte, 60) + "/",
       "a" + times(twoByte, 49)},
      {"cut before a 3-byte character", "/x/" + times(threeByte, 40) + "/", times(threeByte, 33)},
      {"cut before a 4-byte character", "/x/" + times(fourByte, 30) + "/", times(fourByte, 25)},
      {"blank at the cut stripped", "/x/" + std::string(99, 'n') + " yyy/", std::string(99, 'n')},
      // The file dialog shows names as UTF-8, and could not open a file named otherwise.
      {"a byte that is not UTF-8", "/x/caf\xe9/", "caf_"},
      {"a lone continuation byte",
       "/x/a\x80"
       "b/",
       "a_b"},
      {"a character cut short", "/x/a\xe2\x82/", "a__"},
      {"an overlong form", "/x/\xc0\xafx/", "__x"},
      {"a surrogate", "/x/\xed\xa0\x80x/", "___x"},
      {"beyond U+10FFFF", "/x/\xf4\x90\x80\x80/", "____"},
      {"not UTF-8 beside UTF-8", "/x/" + twoByte + "\xff" + fourByte + "/",
       twoByte + "_" + fourByte},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(historyLabel(row.batchDir), row.expected);
  }
}

TEST(HistoryNames, PruningKeepsTheNewestWithRoomForOneMore) {
  struct Row {
    const char* name;
    // Each entry is a name and its time of change. Where times are equal the lower name counts as
    // the older: with "b" and "a" both at 10 and room for two old files, "z" and "b" stay while
    // "a" goes.
    std::vector<HistoryEntry> entries;
    // The size of the history with the coming file counted in, so at most kept - 1 of the entries
    // may stay. With 2 and four entries, "a" at time 30 survives and three are given up.
    std::size_t kept;
    Lines pruned;
  } rows[] = {
      {"within the size", {{"a", 10}, {"b", 20}}, 3, {}},
      {"full: the oldest makes room", {{"a", 30}, {"b", 10}, {"c", 20}}, 3, {"b"}},
      {"by time of change, not by name",
       {{"a", 30}, {"b", 20}, {"c", 10}, {"d", 5}},
       2,
       {"b", "c", "d"}},
      {"same time: by name", {{"b", 10}, {"a", 10}, {"c", 5}, {"z", 50}}, 3, {"a", "c"}},
      {"keeping one leaves room for the new file alone", {{"a", 1}, {"b", 2}}, 1, {"a", "b"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Lines pruned = historyToPrune(row.entries, row.kept);
    // This table checks which names are given up; sorting keeps their order out of the comparison.
    std::sort(pruned.begin(), pruned.end());
    EXPECT_EQ(pruned, row.pruned);
  }
}

TEST(HistoryNames, DirectoryTheFirstLineCannotCarry) {
  // An undo file is read line by line and its first line is the directory. A CR or an LF alone
  // already ends a line, so either one would break the path in two.
  EXPECT_EQ(undoDirProblem("/home/me/a\nb/"), text::kDirHoldsLineBreak);
  EXPECT_EQ(undoDirProblem("/home/me/a\rb/"), text::kDirHoldsLineBreak);
  // An empty answer means no problem. The " > " that parts the two names in later lines does no
  // harm here, since the first line holds the directory alone.
  EXPECT_EQ(undoDirProblem("/home/me/a b > c/"), "");
}

// The real file system, with the batch's clock fixed and the history file's lines failing
// where a test asks.
class HistoryFileOps : public PosixFileOps {
 public:
  // While this is unset, the start time handed in by the caller is used.
  std::optional<std::time_t> clock;                       // the start of every batch
  // Zero lets the line through to the real file. An unset function lets every line through.
  std::function<int(std::string_view line)> appendFault;  // errno for a history line
  std::function<void()> beforeFinish;  // another program's doings while the batch runs

  std::unique_ptr<HistoryFile> openHistory(const std::string& dir, const std::string& batchDir,
                                           std::time_t started) override {
    // Stands between the core and the real history file, passing calls on. It keeps a plain
    // pointer to the file operations and looks up the hooks at each call, so a hook set after the
    // file was opened still counts, and the operations must outlive the file.
    struct Faulty : HistoryFile {
      std::unique_ptr<HistoryFile> real;
      HistoryFileOps* ops;
      int append(std::string_view line) override {
        if (ops->appendFault) {
          // A fault returns before the real append, so nothing of that line reaches the disk,
          // while the lines before it are already there.
          if (int e = ops->appendFault(line)) return e;
        }
        return real->append(line);
      }
      int dropLast() override { return real->dropLast(); }
      int sync() override { return real->sync(); }
      int finish(HistoryEnd end) override {
        // Runs after the batch's lines are written and before the real file is finished, which is
        // the moment when another file can still get hold of the final name.
        if (ops->beforeFinish) ops->beforeFinish();
        return real->finish(end);
      }
      std::string path() const override { return real->path(); }
    };
    auto file = std::make_unique<Faulty>();
    file->real = PosixFileOps::openHistory(dir, batchDir, clock.value_or(started));
    file->ops = this;
    return file;
  }
};

// Looks at the path itself and does not follow a link. The mask drops the file type and leaves the
// permission bits. A path that cannot be examined gives 0, which matches none of the modes the
// tests expect.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

void setModified(const std::string& path, std::time_t when) {
  // The first time is that of access, the second that of modification; pruning goes by the second.
  const timespec times[2] = {{when, 0}, {when, 0}};
  // A failed ASSERT leaves this helper alone and the calling test goes on, with the failure
  // recorded.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// "YYYY-MM-DD HH.MM.SS" of `when` in local time.
std::string stampOf(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  // The pattern gives 19 characters for a four-digit year, and the closing NUL makes 20.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  return stamp;
}

class History : public CoreFixtureOver<HistoryFileOps> {
 protected:
  History() {
    photos = home / "Photos";
    historyDir = home / "history";
    ::mkdir(photos.c_str(), 0755);
    // Each file holds its own original name, so after a rename or an undo the content still tells
    // which file it was.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeFile(photos + "/" + name, name);
    // The folder is named here but not made. Tests rely on that: the first batch has to create it,
    // or a test first puts a file, a link or a folder with other permissions in its place.
    core.setHistoryDir(historyDir);
    windows.dir = photos;
  }

  // Renames `names` of the batch directory to `prefix` and a number, through the Rename
  // command and the confirmation window's OK; `before` runs between the two.
  void renameBatch(const Lines& names, const std::string& prefix,
                   const std::function<void()>& before = {}) {
    session.showFiles(names, names);
    session.setFields(prefix, "", "1");
    session.pressRename();
    // The list of new names stands by now but no file has been renamed yet. A file deleted here is
    // therefore still part of the batch, and its rename fails.
    if (before) before();
    session.pressOk();
  }
  void renameAB() { renameBatch({"a.jpg", "b.jpg"}, "pic"); }
  Lines history() { return listDir(historyDir); }
  std::string undolist() { return readFile(home / "undolist"); }

  // The batch of renameAB ran as usual, its every rename in "undolist"; the history holds no
  // file of it, and one message says so and why.
  void expectBatchOutsideTheHistory(const std::string& why) {
    EXPECT_EQ(listDir(photos), (Lines{"c.jpg", "pic1.jpg", "pic2.jpg"}));
    EXPECT_EQ(undolist(), crlf({"pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
    EXPECT_TRUE(windows.undoButtonsVisible);
    // The folder must be empty even where some lines were written before the failure, so a partial
    // undo file may not stay behind.
    EXPECT_EQ(history(), Lines{});
    // ASSERT, because the lines below index the first box.
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    EXPECT_TRUE(windows.boxes[0].prompt.starts_with(text::kHistoryNotKept))
        << windows.boxes[0].prompt;
    EXPECT_NE(windows.boxes[0].prompt.find(why), std::string::npos) << windows.boxes[0].prompt;
  }

  std::string photos;
  std::string historyDir;
};

TEST_F(History, BatchLeavesOneUndoFileWrittenLikeSaveUndo) {
  renameAB();
  const Lines names = history();
  ASSERT_EQ(names.size(), 1u);
  // The real clock is in use here, so the form of the name is checked and not its exact time.
  EXPECT_TRUE(std::regex_match(names[0],
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}\.\d{2}\.\d{2} Photos\.und)")))
      << names[0];
  const std::string file = historyDir + "/" + names[0];
  // The names of a user's files are private: the folder and the undo file are open to their owner
  // alone.
  EXPECT_EQ(modeOf(historyDir), 0700u);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(undolist(), crlf({"pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  // The history file is the directory with its final slash, then the same lines as "undolist",
  // each as new name > old name.
  EXPECT_EQ(readFile(file), crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  EXPECT_TRUE(windows.boxes.empty());

  // Save Undo writes the same bytes.
  windows.dialogAnswers = {home / "saved"};
  core.cmdSaveUndo_Click();
  EXPECT_EQ(readFile(home / "SAVED.und"), readFile(file));
}

TEST_F(History, FailedRenameIsTakenBackFromTheHistoryToo) {
  // The second of three renames fails because its file is gone. Its number is not handed on: c.jpg
  // still becomes pic3.jpg, and the line for pic2.jpg must be missing from both files.
  renameBatch({"a.jpg", "b.jpg", "c.jpg"}, "pic", [&] { ::unlink((photos + "/b.jpg").c_str()); });
  EXPECT_EQ(undolist(), crlf({"pic1.jpg > a.jpg", "pic3.jpg > c.jpg"}));
  const Lines names = history();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(readFile(historyDir + "/" + names[0]), photos + "/\r\n" + undolist());
}

TEST_F(History, BatchThatRenamesNothingLeavesNoUndoFile) {
  renameAB();
  const std::string kept = historyDir + "/" + history().at(0);
  const std::string keptBytes = readFile(kept);
  windows.boxes.clear();
  renameBatch({"pic1.jpg", "pic2.jpg"}, "x", [&] {
    ::unlink((photos + "/pic1.jpg").c_str());
    ::unlink((photos + "/pic2.jpg").c_str());
  });
  EXPECT_EQ(undolist(), "");
  // The length of the folder's path and one more for the slash are cut off, which leaves the bare
  // file name.
  EXPECT_EQ(history(), Lines{kept.substr(historyDir.size() + 1)});
  EXPECT_EQ(readFile(kept), keptBytes);
  EXPECT_TRUE(windows.boxes.empty()) << "nothing to undo, nothing missing from the history";
}

TEST_F(History, UndoFileUndoesItsBatchThroughUndoPrevious) {
  // No answer has been set for the dialog, which counts as cancelling it. The call is made before
  // the first batch to see what places the dialog offers while the history folder does not exist.
  core.Cmdundoprev_Click();  // cancelled
  ASSERT_EQ(windows.dialogPlaces.size(), 1u);
  EXPECT_EQ(windows.dialogPlaces[0], Lines{}) << "no history yet, no place for it";

  renameAB();
  const std::string first = history().at(0);
  const std::string firstBytes = readFile(historyDir + "/" + first);
  windows.dialogAnswers = {historyDir + "/" + first};
  core.Cmdundoprev_Click();
  ASSERT_EQ(windows.dialogPlaces.size(), 2u);
  EXPECT_EQ(windows.dialogPlaces[1], Lines{historyDir});
  // The directory comes from the undo file's first line, which must not appear among the renames
  // in "undolist".
  EXPECT_EQ(core.state().path, photos + "/");
  EXPECT_EQ(undolist(), crlf({"pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  // Undo Previous only prepares the renames; the OK of the confirmation window carries them out.
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(readFile(photos + "/a.jpg"), "a.jpg");

  // The undo is a batch of its own, with its own undo file; the first is left as it was.
  Lines names = history();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(readFile(historyDir + "/" + first), firstBytes);
  // The two batches may or may not fall in the same second, so the name of the second file cannot
  // be foretold. It is found by taking the known one away.
  names.erase(std::find(names.begin(), names.end(), first));
  EXPECT_EQ(readFile(historyDir + "/" + names[0]),
            crlf({photos + "/", "a.jpg > pic1.jpg", "b.jpg > pic2.jpg"}));
}

TEST_F(History, BatchesOfOneSecondTakeTheNextNumbers) {
  const std::time_t second = 1'700'000'000;
  // With the clock fixed, all three batches want the same name and must take numbers to stay
  // apart.
  files.clock = second;
  renameAB();
  renameBatch({"c.jpg"}, "img");
  renameBatch({"pic1.jpg"}, "x");
  const std::string stamp = stampOf(second);
  // The listing is in byte order, where a blank comes before a dot. So " Photos 2.und" and "
  // Photos 3.und" stand ahead of " Photos.und", although that is the first batch.
  EXPECT_EQ(history(),
            (Lines{stamp + " Photos 2.und", stamp + " Photos 3.und", stamp + " Photos.und"}));
  EXPECT_EQ(readFile(historyDir + "/" + stamp + " Photos.und"),
            crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  EXPECT_EQ(readFile(historyDir + "/" + stamp + " Photos 2.und"),
            crlf({photos + "/", "img1.jpg > c.jpg"}));
  EXPECT_EQ(readFile(historyDir + "/" + stamp + " Photos 3.und"),
            crlf({photos + "/", "x1.jpg > pic1.jpg"}));
}

// Another program's batch of the same second and folder took the final name meanwhile.
TEST_F(History, NameTakenWhileTheBatchRanIsNotReplaced) {
  const std::time_t second = 1'700'000'000;
  const std::string taken = historyDir + "/" + stampOf(second) + " Photos.und";
  files.clock = second;
  // The name was still free when the batch opened its history file, so a check made at the start
  // would not be enough. The name must be claimed at the end without replacing what is there.
  files.beforeFinish = [&] { writeFile(taken, "the other batch\r\n"); };
  renameAB();
  EXPECT_EQ(readFile(taken), "the other batch\r\n");
  EXPECT_EQ(readFile(historyDir + "/" + stampOf(second) + " Photos 2.und"),
            crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  // The other batch's file and this one's, with no working file left beside them.
  EXPECT_EQ(history().size(), 2u);
}

TEST_F(History, KeepsTheHundredNewestUndoFilesAndNothingElseIsTouched) {
  ASSERT_EQ(::mkdir(historyDir.c_str(), 0700), 0);
  // Names run against age, so a history pruned by name would lose the wrong file; every
  // tenth, the oldest among them, is of a batch that never ended.
  auto oldName = [](int age) {
    // Adding 100 keeps the number at three digits, so that the names sort as the numbers do: age 0
    // is "Old 100", age 99 is "Old 199 (interrupted)".
    return "2001-09-09 01.46.40 Old " + std::to_string(100 + age) +
           (age % 10 == 9 ? " (interrupted).und" : ".und");
  };
  for (int age = 0; age < 100; ++age) {
    const std::string path = historyDir + "/" + oldName(age);
    writeFile(path, "old " + std::to_string(age) + "\r\n");
    // One minute apart, so that the order by time is beyond doubt: age 99 was changed 5940 seconds
    // before age 0.
    setModified(path, 1'000'000'000 - 60 * age);
  }
  // None of these names ends in ".und", so they neither count towards the hundred nor may be
  // deleted, however old they are.
  const Lines others = {"notes.txt", "2001-09-09 01.46.40 Old.und.bak", "Old.und~"};
  for (const std::string& name : others) {
    writeFile(historyDir + "/" + name, name);
    setModified(historyDir + "/" + name, 1);  // older than any undo file
  }

  renameAB();
  Lines names = history();
  // A hundred old files less the one given up, plus the new one, make a hundred again; the other
  // files come on top.
  EXPECT_EQ(names.size(), 100u + others.size());
  EXPECT_EQ(std::count(names.begin(), names.end(), oldName(99)), 0) << "the oldest went";
  for (int age = 0; age < 99; ++age) {
    EXPECT_EQ(std::count(names.begin(), names.end(), oldName(age)), 1) << oldName(age);
  }
  for (const std::string& name : others) {
    EXPECT_EQ(readFile(historyDir + "/" + name), name);
  }
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.ends_with(" Photos.und"); }),
            1);
}

TEST_F(History, FileInTheFoldersPlace) {
  writeFile(historyDir, "not a folder");
  renameAB();
  expectBatchOutsideTheHistory(historyDir + ": " + std::strerror(ENOTDIR));
  EXPECT_EQ(readFile(historyDir), "not a folder");
}

TEST_F(History, LinkInTheFoldersPlaceIsNotFollowed) {
  const std::string elsewhere = home / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), historyDir.c_str()), 0);
  renameAB();
  // The test asks for the folder's path in the message and leaves the reason open, as the system's
  // error for a link may differ.
  expectBatchOutsideTheHistory(historyDir);
  EXPECT_EQ(listDir(elsewhere), Lines{}) << "nothing written through the link";
}

TEST_F(History, DiskFullWhileWritingTheUndoFile) {
  // The first line is written and the second fails, so there is a half-written undo file to be
  // removed while the renames themselves go on.
  files.appendFault = [](std::string_view line) { return line == "pic2.jpg > b.jpg" ? ENOSPC : 0; };
  renameAB();
  expectBatchOutsideTheHistory(std::strerror(ENOSPC));
  // The slash matters: the folder's path alone would match a message that names the folder and not
  // a file in it.
  EXPECT_NE(windows.boxes[0].prompt.find(historyDir + "/"), std::string::npos)
      << "the message names the undo file";
}

// Run as an ordinary user, for whom the permission bits count also where the tests run as root.
TEST_F(History, FolderTheUserMayNotWriteIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to hand the files to the user nobody";
  ASSERT_EQ(::mkdir(historyDir.c_str(), 0755), 0);  // root's: nobody may read it, not write
  // The user nobody needs to own the home folder, where the working files are written, and the
  // photo folder with the two files to be renamed. The history folder stays root's.
  for (const std::string& path : {home.path(), photos, photos + "/a.jpg", photos + "/b.jpg"}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
  // The steps of renameBatch are written out because the OK alone is to run as nobody; the steps
  // before it run as root.
  session.showFiles({"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
  session.setFields("pic", "", "1");
  session.pressRename();
  // What the checks need from the run is packed into the returned string: an exception, a wrong
  // number of boxes, or the one box's title and text.
  const std::string said = asNobody([&]() -> std::string {
    try {
      core.forms().frmShownames().cmdOk_Click();
    } catch (const std::exception& e) {
      return std::string("threw: ") + e.what();
    }
    if (windows.boxes.size() != 1) return "boxes: " + std::to_string(windows.boxes.size());
    return windows.boxes[0].title + " | " + windows.boxes[0].prompt;
  });
  // These answers mean that the run as nobody did not take place, so the test is skipped and not
  // failed.
  if (said == "cannot become nobody" || said == "no pipe" || said == "no child") {
    GTEST_SKIP() << "needs root, to act as the user nobody: " << said;
  }
  EXPECT_TRUE(said.starts_with("OOPS ! | " + std::string(text::kHistoryNotKept))) << said;
  EXPECT_NE(said.find(std::strerror(EACCES)), std::string::npos) << said;
  EXPECT_EQ(listDir(photos), (Lines{"c.jpg", "pic1.jpg", "pic2.jpg"}));
  EXPECT_EQ(undolist(), crlf({"pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  EXPECT_EQ(history(), Lines{});
}

TEST_F(History, BatchDirectoryWhosePathHoldsALineBreak) {
  // Both characters end a line when the file is read back, so each has to be refused by itself.
  for (const char* name : {"Line\nFeed", "Carriage\rReturn"}) {
    SCOPED_TRACE(name);
    const std::string dir = home / name;
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    writeFile(dir + "/a.jpg", "A");
    windows.dir = dir;
    windows.boxes.clear();
    renameBatch({"a.jpg"}, "pic");
    EXPECT_EQ(listDir(dir), Lines{"pic1.jpg"});
    EXPECT_EQ(undolist(), crlf({"pic1.jpg > a.jpg"}));
    EXPECT_EQ(history(), Lines{});
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    EXPECT_TRUE(windows.boxes[0].prompt.starts_with(text::kHistoryNotKept));
    EXPECT_NE(windows.boxes[0].prompt.find(text::kDirHoldsLineBreak), std::string::npos);

    // Save Undo refuses it for the same reason.
    windows.boxes.clear();
    windows.dialogAnswers = {home / "lines"};
    core.cmdSaveUndo_Click();
    EXPECT_FALSE(fileExists(home / "LINES.und"));
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_TRUE(windows.boxes[0].prompt.starts_with(text::kSaveUndoFailed));
    EXPECT_NE(windows.boxes[0].prompt.find(text::kDirHoldsLineBreak), std::string::npos);
  }
}

// A file the user chose that cannot be written is a message; the program goes on with its
// working files and windows as they were.
TEST_F(History, ChosenFileThatCannotBeWritten) {
  // One rename fails on purpose: two succeed and bring up the undo buttons, and the failed one
  // opens the window whose Save list command is tested below.
  renameBatch({"a.jpg", "b.jpg", "c.jpg"}, "pic", [&] { ::unlink((photos + "/b.jpg").c_str()); });
  ASSERT_TRUE(windows.undoButtonsVisible);
  ASSERT_NE(windows.unname, nullptr);
  writeFile(home / "blocker", "a file");
  struct Row {
    const char* name;
    std::function<void()> command;
    std::string chosen;
    std::string_view lead;
    // The path the message must name, which is the one really written to. For Save Undo
    // "missing/batch" becomes "missing/BATCH.und", with the folder part unchanged; Save list takes
    // the chosen name as it is.
    std::string named;
  } rows[] = {
      {"Save Undo, missing folder", [&] { core.cmdSaveUndo_Click(); }, home / "missing/batch",
       text::kSaveUndoFailed, home / "missing/BATCH.und"},
      {"Save Undo, a file for a folder", [&] { core.cmdSaveUndo_Click(); }, home / "blocker/batch",
       text::kSaveUndoFailed, home / "blocker/BATCH.und"},
      {"Save list, missing folder", [&] { core.forms().frmUnname().cmdSave_Click(); },
       home / "missing/list.txt", text::kSaveListFailed, home / "missing/list.txt"},
  };
  const std::string journal = undolist();
  const std::string unnameable = readFile(home / "unnameable");
  const Lines items = windows.unname->items;
  // Taken after "blocker" is made, so that any file added by a failed command, under whatever
  // name, shows up as a difference.
  const Lines homeFiles = listDir(home.path());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windows.boxes.clear();
    windows.dialogAnswers = {row.chosen};
    EXPECT_NO_THROW(row.command());
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    EXPECT_TRUE(windows.boxes[0].prompt.starts_with(row.lead)) << windows.boxes[0].prompt;
    EXPECT_NE(windows.boxes[0].prompt.find(row.named), std::string::npos)
        << windows.boxes[0].prompt;
    EXPECT_TRUE(windows.undoButtonsVisible);
    EXPECT_EQ(undolist(), journal);
    EXPECT_EQ(readFile(home / "unnameable"), unnameable);
    ASSERT_NE(windows.unname, nullptr);
    EXPECT_EQ(windows.unname->items, items);
    EXPECT_EQ(listDir(home.path()), homeFiles) << "no file made";
    EXPECT_EQ(readFile(home / "blocker"), "a file");
  }
}

TEST_F(History, UndoPreviousOfAFileThatCannotBeRead) {
  renameAB();
  const std::string journal = undolist();
  const std::string folder = home / "folder.und";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // The two fail at different points: the missing file cannot be opened, while a folder opens and
  // then fails at the first read. The working files may not be changed before the chosen file has
  // been read.
  for (const std::string& chosen : {home / "gone.und", folder}) {
    SCOPED_TRACE(chosen);
    windows.boxes.clear();
    // A path no batch here uses, so that it shows whether the failed command has replaced the
    // current directory.
    session.setBatchDir("/kept/");
    windows.dialogAnswers = {chosen};
    EXPECT_NO_THROW(core.Cmdundoprev_Click());
    ASSERT_EQ(windows.boxes.size(), 1u) << "no UNDO question";
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    EXPECT_TRUE(windows.boxes[0].prompt.starts_with(text::kReadUndoFailed));
    EXPECT_NE(windows.boxes[0].prompt.find(chosen), std::string::npos);
    EXPECT_EQ(undolist(), journal);
    EXPECT_EQ(core.state().path, "/kept/");
    EXPECT_TRUE(windows.undoButtonsVisible);
    EXPECT_EQ(listDir(photos), (Lines{"c.jpg", "pic1.jpg", "pic2.jpg"}));
  }
}

// A history that keeps nothing, or only the file the new batch adds, gives up every file.
TEST(HistoryPrune, SmallestSizesGiveUpEveryFile) {
  // Neither in order of time nor of name, so the function has to sort by itself.
  const std::vector<HistoryEntry> held = {{"b.und", 20}, {"a.und", 10}, {"c.und", 30}};
  // Size 0 must not wrap around when the place for the new file is taken off an unsigned number;
  // it gives the same result as 1.
  for (std::size_t kept : {0u, 1u}) {
    SCOPED_TRACE(kept);
    std::vector<std::string> pruned = historyToPrune(held, kept);
    std::sort(pruned.begin(), pruned.end());
    EXPECT_EQ(pruned, (std::vector<std::string>{"a.und", "b.und", "c.und"}));
    EXPECT_TRUE(historyToPrune({}, kept).empty()) << "nothing held, nothing to give up";
  }
  // Not sorted here, since the order itself is checked: with a size of 2 one old file may stay,
  // "c.und" at 30, and the others come as 10, then 20.
  EXPECT_EQ(historyToPrune(held, 2), std::vector<std::string>({"a.und", "b.und"}))
      << "oldest first, room for one more";
}

}  // namespace
}  // namespace quorbix::test
