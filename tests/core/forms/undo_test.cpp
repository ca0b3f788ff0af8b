// SPDX-License-Identifier: GPL-3.0-or-later
// UNDO, Save Undo and Undo Previous against real files, with the fake window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"
#include "rules/texts.h"
#include "rules/undofile.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

class Undo : public CoreFixture {
 protected:
  Undo() {
    photos = home / "Photos";
    ::mkdir(photos.c_str(), 0755);
    writeFile(photos + "/a.jpg", "A");
    writeFile(photos + "/b.jpg", "B");
    windows.dir = photos;
  }
  // Renames a.jpg and b.jpg to pic1.jpg and pic2.jpg through the whole command.
  void renameBatch() {
    session.showFiles({"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
    session.setFields("pic", "", "1");
    session.pressRename();
    session.pressOk();
    ASSERT_EQ(listDir(photos), (Lines{"pic1.jpg", "pic2.jpg"}));
    windows.log.clear();
  }
  std::string photos;
};

TEST_F(Undo, UndoRestoresTheNamesThroughTheConfirmationWindow) {
  renameBatch();
  core.cmdUndo_Click();
  EXPECT_EQ(windows.boxes.back().prompt, "This will UNDO the last rename. Are you sure ?");
  EXPECT_EQ(windows.boxes.back().title, "UNDO LAST");
  EXPECT_EQ(windows.boxes.back().buttons, Buttons::YesNo);
  EXPECT_TRUE(core.state().undo);
  EXPECT_FALSE(windows.undoButtonsVisible);
  EXPECT_EQ(readFile(home / "renlist"), "pic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  // The load of an undo writes its captions once: the plain count and the whole path.
  EXPECT_EQ(windows.log,
            (Lines{"message UNDO LAST", "hideUndoButtons", "createShownames",
                   "caption Label3 " + photos + "/", "caption Label5 2", "showShownames"}));
  EXPECT_EQ(windows.shownames->entries,
            (Lines{"Rename pic1.jpg > a.jpg", "Rename pic2.jpg > b.jpg"}));

  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(photos + "/a.jpg"), "A");
  EXPECT_FALSE(windows.undoButtonsVisible) << "an undo never offers undo";
  EXPECT_EQ(readFile(home / "undolist"), "a.jpg > pic1.jpg\r\nb.jpg > pic2.jpg\r\n");
}

// A Rename command refused in a sibling folder that holds files of the batch's new names:
// UNDO and Save Undo still take back the batch where it ran, and the sibling is not touched.
TEST_F(Undo, UndoAndSaveUndoActWhereTheBatchRanWhateverRenameChoseSince) {
  renameBatch();
  const std::string sibling = home / "Sibling";
  ::mkdir(sibling.c_str(), 0755);
  writeFile(sibling + "/pic1.jpg", "sibling 1");
  writeFile(sibling + "/pic2.jpg", "sibling 2");
  windows.dir = sibling;
  session.showFiles({"pic1.jpg", "pic2.jpg"}, {});
  session.pressRename();
  ASSERT_EQ(windows.boxes.back().prompt, text::kSelectFiles);
  EXPECT_EQ(core.state().path, sibling + "/") << "the refused command still chose its folder";

  windows.dialogAnswers = {home / "batch"};
  core.cmdSaveUndo_Click();
  EXPECT_EQ(readFile(home / "BATCH.und"),
            crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));

  core.cmdUndo_Click();
  ASSERT_TRUE(core.forms().shownamesLoaded());
  EXPECT_EQ(core.forms().frmShownames().plan().dir, photos + "/");
  EXPECT_EQ(windows.log.back(), "showShownames");
  EXPECT_NE(std::find(windows.log.begin(), windows.log.end(), "caption Label3 " + photos + "/"),
            windows.log.end())
      << "the window names the folder it undoes in";
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(photos + "/a.jpg"), "A");
  EXPECT_EQ(listDir(sibling), (Lines{"pic1.jpg", "pic2.jpg"}));
  EXPECT_EQ(readFile(sibling + "/pic1.jpg"), "sibling 1");
  EXPECT_EQ(readFile(sibling + "/pic2.jpg"), "sibling 2");
}

// The confirmation window carries out the batch it was loaded with: a Rename command refused
// while an undo waits there does not turn the undo into an ordinary batch.
TEST_F(Undo, AnUndoStaysAnUndoWhateverTheMainWindowDoesMeanwhile) {
  renameBatch();
  core.cmdUndo_Click();
  ASSERT_TRUE(core.forms().shownamesLoaded());
  session.showFiles({"pic1.jpg", "pic2.jpg"}, {});
  session.pressRename();
  ASSERT_EQ(windows.boxes.back().prompt, text::kSelectFiles);
  EXPECT_FALSE(core.state().undo);
  ASSERT_TRUE(core.forms().shownamesLoaded()) << "a refused command leaves the window open";

  windows.log.clear();
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_FALSE(windows.undoButtonsVisible) << "an undo never offers undo";
  EXPECT_EQ(std::count(windows.log.begin(), windows.log.end(), "showUndoButtons"), 0);
}

// The other way round: an ordinary batch waiting in the confirmation window while UNDO is
// asked and answered No is still an ordinary batch, and offers its undo.
TEST_F(Undo, AnOrdinaryBatchStaysOrdinaryWhenUndoIsAnsweredNoMeanwhile) {
  renameBatch();
  session.showFiles({"pic1.jpg", "pic2.jpg"}, {"pic1.jpg", "pic2.jpg"});
  session.setFields("x", "", "1");
  session.pressRename();
  ASSERT_TRUE(core.forms().shownamesLoaded());
  windows.yesNoAnswers = {Answer::No};
  core.cmdUndo_Click();
  ASSERT_TRUE(core.forms().shownamesLoaded());

  windows.log.clear();
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"x1.jpg", "x2.jpg"}));
  EXPECT_EQ(std::count(windows.log.begin(), windows.log.end(), "showUndoButtons"), 1);
  EXPECT_EQ(core.state().undoDir, photos + "/");
}

TEST_F(Undo, AnsweredNoChangesNothing) {
  renameBatch();
  std::string journal = readFile(home / "undolist");
  std::string renlist = readFile(home / "renlist");
  windows.yesNoAnswers = {Answer::No};
  core.cmdUndo_Click();
  EXPECT_TRUE(core.state().undo) << "set whatever the answer";
  EXPECT_TRUE(windows.undoButtonsVisible);
  EXPECT_EQ(readFile(home / "renlist"), renlist);
  EXPECT_EQ(readFile(home / "undolist"), journal);
  EXPECT_FALSE(core.forms().shownamesLoaded());
}

TEST_F(Undo, YesThenCancelRenamesNothing) {
  renameBatch();
  std::string journal = readFile(home / "undolist");
  core.cmdUndo_Click();
  core.forms().frmShownames().cmdCancel_Click();
  EXPECT_EQ(listDir(photos), (Lines{"pic1.jpg", "pic2.jpg"}));
  EXPECT_FALSE(windows.undoButtonsVisible);
  EXPECT_EQ(readFile(home / "undolist"), journal);
}

TEST_F(Undo, SaveUndoWritesDirectoryThenJournal) {
  renameBatch();
  windows.dialogAnswers = {home / "batch"};
  core.cmdSaveUndo_Click();
  EXPECT_EQ(readFile(home / "BATCH.und"), photos + "/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  EXPECT_EQ(windows.dialogs, std::vector<DialogKind>{DialogKind::Save});
  EXPECT_FALSE(core.forms().unnameLoaded()) << "the dialog needs no failure window";
  EXPECT_TRUE(windows.boxes.size() == 0) << "no message on success";
}

// Each command's file dialog is given the folder the directory list shows to start in: not the
// batch directory, nor the home of the working files.
TEST_F(Undo, FileDialogsStartWhereTheDirectoryListIs) {
  renameBatch();
  const std::string listed = home / "listed";
  ASSERT_EQ(::mkdir(listed.c_str(), 0755), 0);
  windows.dir = listed;
  ASSERT_NE(core.state().path, listed);
  ASSERT_NE(core.state().homepath, listed);
  const struct Row {
    const char* name;
    std::function<void()> command;
    DialogKind kind;
  } rows[] = {
      {"Save Undo", [&] { core.cmdSaveUndo_Click(); }, DialogKind::Save},
      {"Undo Previous", [&] { core.Cmdundoprev_Click(); }, DialogKind::Open},
      {"Save list", [&] { core.forms().frmUnname().cmdSave_Click(); }, DialogKind::Save},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windows.dialogs.clear();
    windows.dialogStartDirs.clear();
    row.command();  // cancelled
    EXPECT_EQ(windows.dialogs, std::vector<DialogKind>{row.kind});
    EXPECT_EQ(windows.dialogStartDirs, Lines{listed});
  }
}

TEST_F(Undo, SaveUndoNaming) {
  struct Row {
    const char* chosen;
    const char* written;
  } rows[] = {
      {"batch", "BATCH.und"}, {"b2.und", "B2.UND"}, {"b3.Und", "B3.UND"}, {"b4.txt", "B4.TXT.und"}};
  writeFile(home / "undolist", "");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.chosen);
    ::mkdir((home / "sub").c_str(), 0755);
    windows.dialogAnswers = {home.path() + "/sub/" + row.chosen};
    core.cmdSaveUndo_Click();
    EXPECT_TRUE(fileExists(home.path() + "/sub/" + row.written));
  }
}

TEST_F(Undo, SaveUndoCancelledWritesNothingAndReturnsHome) {
  std::string elsewhere = home / "elsewhere";
  ::mkdir(elsewhere.c_str(), 0755);
  ASSERT_EQ(::chdir(elsewhere.c_str()), 0);  // as a dialog that browsed away would leave it
  core.cmdSaveUndo_Click();
  EXPECT_EQ(files.currentDir(), home.path());
  EXPECT_EQ(listDir(elsewhere), Lines{});
}

TEST_F(Undo, UndoPreviousRoundTrip) {
  renameBatch();
  windows.dialogAnswers = {home / "trip"};
  core.cmdSaveUndo_Click();
  core.Form_Unload();  // a later run of the program
  Session later({.home = home.path()});
  later.windows.dialogAnswers = {home / "TRIP.und"};
  later.core.Cmdundoprev_Click();
  EXPECT_EQ(later.windows.dialogs, std::vector<DialogKind>{DialogKind::Open});
  EXPECT_EQ(later.core.state().path, photos + "/");
  EXPECT_EQ(later.windows.dir, photos + "/") << "the directory list follows";
  EXPECT_EQ(readFile(home / "undolist"), "pic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  ASSERT_NE(later.windows.shownames, nullptr);
  EXPECT_EQ(later.windows.shownames->captions[ShownamesLabel::Count], "0") << "no Rename yet";
  EXPECT_EQ(later.windows.shownames->entries,
            (Lines{"Rename pic1.jpg > a.jpg", "Rename pic2.jpg > b.jpg"}));
  later.pressOk();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
}

TEST_F(Undo, UndoPreviousRefusesFilesThatAreNoUndoFiles) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {{"empty", ""},
              {"no directory line", "\r\npic1.jpg > a.jpg\r\n"},
              {"first line no directory", "pic1.jpg > a.jpg\r\n"},
              {"directory missing", home.path() + "/gone/\r\nx > y\r\n"},
              {"first line a file", home.path() + "/Photos/a.jpg\r\n"},
              // Found by fuzzing: the system would see only the directory before the NUL.
              {"first line holds a NUL", home.path() + "/Photos" + std::string(1, '\0') + "x\r\n"}};
  writeFile(home / "undolist", "kept\r\n");
  session.setBatchDir("/kept/");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windows.boxes.clear();
    writeFile(home / "bad.und", row.bytes);
    windows.dialogAnswers = {home / "bad.und"};
    core.Cmdundoprev_Click();
    ASSERT_EQ(windows.boxes.size(), 1u) << "no UNDO question";
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    EXPECT_NE(windows.boxes[0].prompt.find(home / "bad.und"), std::string::npos);
    EXPECT_EQ(readFile(home / "undolist"), "kept\r\n");
    EXPECT_EQ(core.state().path, "/kept/");
  }
  EXPECT_FALSE(core.forms().shownamesLoaded());
}

TEST_F(Undo, UndoFileOfTheDirectoryLineAlone) {
  writeFile(home / "only.und", photos + "/\r\n");
  windows.dialogAnswers = {home / "only.und"};
  core.Cmdundoprev_Click();
  EXPECT_EQ(readFile(home / "undolist"), "");
  EXPECT_EQ(readFile(home / "renlist"), "");
  ASSERT_NE(windows.shownames, nullptr);
  EXPECT_TRUE(windows.shownames->entries.empty());
  EXPECT_TRUE(windows.shownamesShown);
}

TEST_F(Undo, UndoFileCannotReachOutsideItsDirectory) {
  writeFile(home / "secret", "s");
  writeFile(home / "evil.und", photos + "/\r\n../secret > a.jpg.bak\r\na.jpg > ../taken\r\n\r\n");
  windows.dialogAnswers = {home / "evil.und"};
  core.Cmdundoprev_Click();
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(readFile(home / "secret"), "s");
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_FALSE(fileExists(home / "taken"));
  EXPECT_EQ(windows.unname->items.size(), 3u) << "the blank line fails as one entry too";
}

// A relative directory line is taken from the undo file's own folder, so a folder moved
// together with its undo file can still be undone; the lists show that directory.
TEST_F(Undo, RelativeDirectoryLineStartsAtTheUndoFilesFolder) {
  renameBatch();
  const std::string moved = home / "Moved";
  ASSERT_EQ(::mkdir(moved.c_str(), 0755), 0);
  ASSERT_EQ(::rename(photos.c_str(), (moved + "/Photos").c_str()), 0);
  writeFile(moved + "/BATCH.und", "Photos/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  windows.dialogAnswers = {moved + "/BATCH.und"};
  core.Cmdundoprev_Click();
  EXPECT_EQ(core.state().path, moved + "/Photos/");
  EXPECT_EQ(windows.dir, moved + "/Photos/") << "the directory list shows where the renames go";
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(moved + "/Photos"), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(moved + "/Photos/b.jpg"), "B");
}

// ">" is an ordinary character of a name; only the " > " between two names separates.
TEST_F(Undo, NamesHoldingGreaterThanRenameAndUndo) {
  writeFile(photos + "/c>d.txt", "CD");
  writeFile(photos + "/x >.txt", "X");
  session.showFiles({"c>d.txt", "x >.txt"}, {"c>d.txt", "x >.txt"});
  session.setFields("*_#", "", "1");
  session.pressRename();
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg", "c>d_1.txt", "x >_2.txt"}));
  EXPECT_EQ(readFile(home / "undolist"), "c>d_1.txt > c>d.txt\r\nx >_2.txt > x >.txt\r\n");
  core.cmdUndo_Click();
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg", "c>d.txt", "x >.txt"}));
  EXPECT_EQ(readFile(photos + "/c>d.txt"), "CD");
}

// A new name its undo line could not carry back (only an edited list holds one) fails
// before anything is renamed, so its undo can never rename another file.
TEST_F(Undo, NewNamesTheUndoLineCannotCarryFail) {
  session.runBatch(photos, {"a.jpg > a >", "b.jpg > b > c"});
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(home / "undolist"), "");
  EXPECT_EQ(windows.unname->items, (Lines{"a.jpg > a >", "b.jpg > b > c"}));
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// `head`, then `bytes` bytes of one line with no line end, written a megabyte at a time, so
// the test never holds the line itself.
void writeLongLine(const std::string& path, const std::string& head, std::size_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  const std::string megabyte(std::size_t{1} << 20, 'x');
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, megabyte.size());
    ASSERT_EQ(::write(fd, megabyte.data(), n), static_cast<ssize_t>(n)) << std::strerror(errno);
    left -= n;
  }
  ASSERT_EQ(::close(fd), 0);
}

// The dialog asked before replacing the name the user gave; the name written is the
// upper-cased one with ".und", which Save Undo asks about itself when it is taken.
TEST_F(Undo, SaveUndoAsksBeforeReplacingANameTheDialogDidNotAskAbout) {
  renameBatch();
  const std::string saved = crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"});
  const std::string old = "/old/batch/\r\nkept > as it was\r\n";
  struct Row {
    const char* name;
    const char* chosen;
    const char* written;
    bool taken;
    std::optional<Answer> asked;  // the answer given, or not asked
    bool replaced;
  } rows[] = {
      {"upper-cased name taken, No", "batch", "BATCH.und", true, Answer::No, false},
      {"upper-cased name taken, Yes", "batch", "BATCH.und", true, Answer::Yes, true},
      {".und added to a taken name, No", "B2.TXT", "B2.TXT.und", true, Answer::No, false},
      {"upper-cased name free", "free", "FREE.und", false, std::nullopt, true},
      {"the very name the dialog asked about", "SAME.UND", "SAME.UND", true, std::nullopt, true},
      {"letters beyond ASCII upper-cased, taken, No", "été.und", "ÉTÉ.UND", true, Answer::No,
       false},
      {"letters beyond ASCII upper-cased, free", "ñu", "ÑU.und", false, std::nullopt, true},
      {"no letter to upper-case", "שלום.UND", "שלום.UND", true, std::nullopt, true},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = home / ("row" + std::to_string(++n));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string written = folder + "/" + row.written;
    if (row.taken) writeFile(written, old);
    windows.boxes.clear();
    windows.yesNoAnswers.clear();
    if (row.asked) windows.yesNoAnswers = {*row.asked};
    windows.dialogAnswers = {folder + "/" + row.chosen};
    core.cmdSaveUndo_Click();
    if (row.asked) {
      ASSERT_EQ(windows.boxes.size(), 1u);
      EXPECT_EQ(windows.boxes[0].prompt, written + " already exists.\rDo you want to replace it?");
      EXPECT_EQ(windows.boxes[0].title, "QUORBIX");
      EXPECT_EQ(windows.boxes[0].buttons, Buttons::YesNo);
    } else {
      EXPECT_TRUE(windows.boxes.empty());
    }
    EXPECT_EQ(readFile(written), row.replaced ? saved : old);
    EXPECT_EQ(listDir(folder), Lines{row.written}) << "nothing else left in the folder";
  }
}

// A symbolic link at the name is itself replaced by the undo file: the file it leads to, if
// any, is left as it was, and no file is made where it leads.
TEST_F(Undo, SaveUndoReplacesALinkAtTheNameNotTheFileItLeadsTo) {
  renameBatch();
  const std::string saved = crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"});
  struct Row {
    const char* name;
    const char* chosen;
    const char* written;
    bool leadsToAFile;
    bool asked;
  } rows[] = {
      {"link to a file", "batch", "BATCH.und", true, true},
      {"dangling link", "batch", "BATCH.und", false, true},
      {"link at the name the dialog asked about", "SAME.UND", "SAME.UND", true, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = home / ("links" + std::to_string(++n));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/theirs.txt";
    if (row.leadsToAFile) writeFile(target, "their file\r\n");
    const std::string written = folder + "/" + row.written;
    ASSERT_EQ(::symlink("theirs.txt", written.c_str()), 0);
    windows.boxes.clear();
    windows.dialogAnswers = {folder + "/" + row.chosen};
    core.cmdSaveUndo_Click();
    EXPECT_EQ(windows.boxes.size(), row.asked ? 1u : 0u);
    EXPECT_TRUE(isRegularFile(written)) << "the link is not replaced";
    EXPECT_EQ(readFile(written), saved);
    if (row.leadsToAFile) {
      EXPECT_EQ(readFile(target), "their file\r\n");
    } else {
      EXPECT_FALSE(fileExists(target)) << "a file was made where the link led";
    }
  }
}

TEST_F(Undo, SaveUndoMakesItsFileWithTheModeTheUmaskLeaves) {
  writeFile(home / "undolist", "");
  struct Row {
    const char* name;
    mode_t umask;
    mode_t mode;
  } rows[] = {{"022", 022, 0644}, {"077", 077, 0600}, {"002", 002, 0664}, {"0", 0, 0666}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string chosen = home / ("mask" + std::string(row.name));
    const mode_t before = ::umask(row.umask);
    windows.dialogAnswers = {chosen};
    core.cmdSaveUndo_Click();
    ::umask(before);
    EXPECT_EQ(modeOf(undoFileName(chosen)), row.mode);
  }
}

// Temporary files that an earlier save of this process left behind (a crash between writing
// and renaming) do not stop the next save: it steps past the names they hold, and leaves
// them alone.
TEST_F(Undo, SaveStepsPastTemporaryFilesLeftBehind) {
  renameBatch();
  const std::string folder = home / "leftovers";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  Lines left;
  for (int i = 0; i < 50; ++i) {
    left.push_back(".quorbix-save-" + std::to_string(::getpid()) + "-" + std::to_string(i));
    writeFile(folder + "/" + left.back(), "left\r\n");
  }
  windows.dialogAnswers = {folder + "/batch"};
  core.cmdSaveUndo_Click();
  EXPECT_TRUE(windows.boxes.empty()) << windows.boxes.front().prompt;
  EXPECT_EQ(readFile(folder + "/BATCH.und"),
            crlf({photos + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));
  Lines expected = left;
  expected.push_back("BATCH.und");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listDir(folder), expected);
  for (const std::string& name : left) EXPECT_EQ(readFile(folder + "/" + name), "left\r\n");
}

// A save that cannot take its name (a folder is there) is told; the folder stays as it was
// and no temporary file is left beside it.
TEST_F(Undo, SaveThatCannotTakeTheNameLeavesNoTemporaryFile) {
  renameBatch();
  writeFile(home / "unnameable", "x.jpg > y.jpg\r\n");
  struct Row {
    const char* name;
    std::function<void()> command;
    const char* chosen;
    const char* blocked;
    std::string_view lead;
    std::size_t boxes;  // the question before the message, where one is asked
  } rows[] = {
      {"Save Undo", [&] { core.cmdSaveUndo_Click(); }, "batch", "BATCH.und", text::kSaveUndoFailed,
       2},
      {"Save list", [&] { core.forms().frmUnname().cmdSave_Click(); }, "list.txt", "list.txt",
       text::kSaveListFailed, 1},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = home / ("blocked" + std::to_string(++n));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string blocked = folder + "/" + row.blocked;
    ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
    writeFile(blocked + "/inside", "inside");
    windows.boxes.clear();
    windows.dialogAnswers = {folder + "/" + row.chosen};
    EXPECT_NO_THROW(row.command());
    ASSERT_EQ(windows.boxes.size(), row.boxes);
    EXPECT_EQ(windows.boxes.back().title, "OOPS !");
    EXPECT_TRUE(windows.boxes.back().prompt.starts_with(row.lead)) << windows.boxes.back().prompt;
    EXPECT_NE(windows.boxes.back().prompt.find(blocked), std::string::npos);
    EXPECT_EQ(listDir(folder), Lines{row.blocked}) << "a temporary file was left";
    EXPECT_EQ(listDir(blocked), Lines{"inside"});
  }
}

// What no batch can have written is refused with the message of every unusable undo file,
// without waiting on a pipe, reading a device or holding a huge file, and nothing changes.
TEST_F(Undo, UndoPreviousRefusesWhatNoBatchCanHaveWritten) {
  const std::string fifo = home / "pipe.und";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  const std::string huge = home / "huge.und";
  writeLongLine(huge, photos + "/\r\n", std::size_t{100} << 20);
  ASSERT_FALSE(HasFatalFailure());
  writeFile(home / "longentry.und",
            photos + "/\r\n" + std::string(kUndoMostEntryLineBytes + 1, 'n') + "\r\n");
  writeFile(home / "longdir.und", "/" + std::string(4096, 'd') + "\r\nb > a\r\n");
  std::string many = photos + "/\r\n";
  for (std::size_t i = 0; i <= kUndoMostEntries; ++i) many += "b > a\r\n";
  writeFile(home / "many.und", many);
  struct Row {
    const char* name;
    std::string chosen;
    std::string reason;
  } rows[] = {
      {"a pipe", fifo, "It is not a regular file (a pipe, a device or a socket)."},
      {"a device", "/dev/zero", "It is not a regular file (a pipe, a device or a socket)."},
      {"a line of 100 MB", huge, "It is larger than the undo file of any batch can be."},
      {"an entry line too long", home / "longentry.und",
       "Its line 2 is longer than a line of an undo file can be."},
      {"a directory line too long", home / "longdir.und",
       "Its line 1 is longer than a line of an undo file can be."},
      {"more lines than a batch has", home / "many.und",
       "It has more lines than the undo file of any batch can have."},
  };
  writeFile(home / "undolist", "kept\r\n");
  session.setBatchDir("/kept/");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windows.boxes.clear();
    windows.dialogAnswers = {row.chosen};
    EXPECT_NO_THROW(core.Cmdundoprev_Click());
    ASSERT_EQ(windows.boxes.size(), 1u) << "no UNDO question";
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    EXPECT_EQ(windows.boxes[0].prompt,
              "This is not an undo file Quorbix can use:\r" + row.chosen + "\r" + row.reason);
    EXPECT_EQ(readFile(home / "undolist"), "kept\r\n");
    EXPECT_EQ(core.state().path, "/kept/");
    EXPECT_EQ(windows.dir, photos) << "the directory list stays";
  }
  EXPECT_FALSE(core.forms().shownamesLoaded());
}

TEST_F(Undo, UndoPreviousPassesOverAByteOrderMark) {
  renameBatch();
  writeFile(home / "bom.und",
            "\xEF\xBB\xBF" + photos + "/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  windows.dialogAnswers = {home / "bom.und"};
  core.Cmdundoprev_Click();
  EXPECT_EQ(core.state().path, photos + "/");
  EXPECT_EQ(readFile(home / "undolist"), "pic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  ASSERT_NE(windows.shownames, nullptr);
  EXPECT_EQ(windows.shownames->problems, (Lines{"", ""}));
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
}

// A last line without a line end is kept, and its entry marked as perhaps cut off; a file
// loaded after it that ends in a line end marks nothing.
TEST_F(Undo, UndoPreviousMarksALastLineWithoutALineEnd) {
  renameBatch();
  const std::string cut = photos + "/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.j";
  const std::string whole = photos + "/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.j\r\n";
  const std::string dirAlone = photos + "/";
  const std::string mark(text::kReasonMaybeCutOff);
  struct Row {
    const char* name;
    std::string bytes;
    std::string unended;
    Lines problems;
  } rows[] = {
      {"cut off", cut, "pic2.jpg > b.j", {"", mark}},
      {"whole after a cut-off one", whole, "", {"", ""}},
      {"cut off again", cut, "pic2.jpg > b.j", {"", mark}},
      {"the directory line alone, without a line end", dirAlone, "", {}},
      {"cut off once more", cut, "pic2.jpg > b.j", {"", mark}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    writeFile(home / "prev.und", row.bytes);
    windows.dialogAnswers = {home / "prev.und"};
    core.Cmdundoprev_Click();
    EXPECT_EQ(core.state().unendedLine, row.unended);
    ASSERT_NE(windows.shownames, nullptr);
    EXPECT_EQ(windows.shownames->problems, row.problems);
  }
  EXPECT_EQ(readFile(home / "undolist"), "pic1.jpg > a.jpg\r\npic2.jpg > b.j\r\n");
  // The mark warns; the entry is still renamed when confirmed, and the mark is gone after.
  core.forms().frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.j"}));
  EXPECT_EQ(core.state().unendedLine, "");
}

// The file system's side of reading a chosen file: only a regular file, and only up to the
// limit, which is told apart from a file that cannot be read at all.
TEST(ReadChosenFile, RegularFilesUpToTheLimit) {
  TempDir tmp;
  writeFile(tmp / "ten", "0123456789");
  writeFile(tmp / "empty", "");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("ten", (tmp / "link").c_str()), 0);
  struct Row {
    const char* name;
    std::string path;
    std::size_t limit;
    std::string bytes;               // what is read, when it is read
    std::optional<Refusal> refusal;  // refused so
    int errnum;                      // failed with this errno
  } rows[] = {
      {"within the limit", tmp / "ten", 100, "0123456789", std::nullopt, 0},
      {"exactly the limit", tmp / "ten", 10, "0123456789", std::nullopt, 0},
      {"one byte over the limit", tmp / "ten", 9, "", Refusal::kTooLarge, 0},
      {"empty", tmp / "empty", 0, "", std::nullopt, 0},
      {"through a link", tmp / "link", 10, "0123456789", std::nullopt, 0},
      {"a pipe", tmp / "fifo", 100, "", Refusal::kNotRegular, 0},
      {"a device", "/dev/null", 100, "", Refusal::kNotRegular, 0},
      {"a directory", tmp / "dir", 100, "", std::nullopt, EISDIR},
      {"missing", tmp / "gone", 100, "", std::nullopt, ENOENT},
  };
  PosixFileOps files;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      const std::string bytes = files.readChosenFile(row.path, row.limit);
      EXPECT_FALSE(row.refusal || row.errnum != 0) << "read";
      EXPECT_EQ(bytes, row.bytes);
    } catch (const RefusedFile& e) {
      EXPECT_EQ(std::optional<Refusal>(e.refusal()), row.refusal) << e.what();
      EXPECT_EQ(e.path(), row.path);
    } catch (const FileError& e) {
      EXPECT_FALSE(row.refusal) << e.what();
      EXPECT_EQ(e.reason(), std::strerror(row.errnum)) << e.what();
      EXPECT_EQ(e.path(), row.path);
    }
  }
}

TEST_F(Undo, UndoPreviousCancelledStopsBeforeGoingHome) {
  core.Cmdundoprev_Click();
  EXPECT_TRUE(windows.boxes.empty());
  EXPECT_FALSE(core.forms().shownamesLoaded());
}

}  // namespace
}  // namespace quorbix::test
