// SPDX-License-Identifier: GPL-3.0-or-later
// UNDO, Save Undo and Undo Previous against real files, with the fake window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corefixture.h"
#include "shownamesform.h"
#include "unnameform.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// Fixture for the undo tests: two real files in a folder of their own under the home. Each file's
// content is its original letter, so reading a file after an undo tells whether the right one got
// its name back.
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
    // The rename takes two clicks: the command puts its lines in renlist and loads the
    // confirmation window, and OK there carries them out. OK also writes the reversed lines to
    // undolist, which the undo tests start from.
    windows.showFiles({"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
    windows.txtName = "pic";
    windows.combo = "1";
    core.cmdRename_Click();
    core.frmShownames().cmdOk_Click();
    // A failed ASSERT in a helper returns from the helper only, so the calling test would still
    // run on.
    ASSERT_EQ(listDir(photos), (Lines{"pic1.jpg", "pic2.jpg"}));
    // Emptied so that a test can compare the log with exactly the calls its own steps make.
    windows.log.clear();
  }
  // Kept without a trailing slash, while state().path and the directory line of an undo file end
  // in one; expectations on those add it.
  std::string photos;
};

TEST_F(Undo, UndoRestoresTheNamesThroughTheConfirmationWindow) {
  renameBatch();
  core.cmdUndo_Click();
  // No answer is queued here, and the fake window then answers Yes.
  EXPECT_EQ(windows.boxes.back().prompt, "This will UNDO the last rename. Are you sure ?");
  EXPECT_EQ(windows.boxes.back().title, "UNDO LAST");
  EXPECT_EQ(windows.boxes.back().buttons, Buttons::YesNo);
  EXPECT_EQ(core.state().undo, kYes);
  EXPECT_FALSE(windows.undoButtonsVisible);
  // An undo is a rename run from the journal: each line has the present name first and the name to
  // restore second, so "pic1.jpg > a.jpg" gives a.jpg back.
  EXPECT_EQ(readFile(home / "renlist"), "pic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  // The load sets its own captions first; UNDO then writes the plain count and the whole path.
  EXPECT_EQ(windows.log,
            (Lines{"message UNDO LAST", "hideUndoButtons", "createShownames",
                   "caption Label3 " + showpathCaption(photos + "/"), "caption Label5  2",
                   "caption Label5 2", "caption Label3 " + photos + "/", "showShownames"}));
  EXPECT_EQ(windows.shownames->entries,
            (Lines{"Rename pic1.jpg > a.jpg", "Rename pic2.jpg > b.jpg"}));

  // Up to here no file has changed its name; the lines in renlist are carried out by this click.
  core.frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(photos + "/a.jpg"), "A");
  EXPECT_FALSE(windows.undoButtonsVisible) << "an undo never offers undo";
  // The undo is journalled like any rename, with the names swapped: carrying out "pic1.jpg >
  // a.jpg" leaves "a.jpg > pic1.jpg".
  EXPECT_EQ(readFile(home / "undolist"), "a.jpg > pic1.jpg\r\nb.jpg > pic2.jpg\r\n");
}

TEST_F(Undo, AnsweredNoChangesNothing) {
  renameBatch();
  // Both lists are read before the question, so that a rewrite of either one shows up as a
  // difference.
  std::string journal = readFile(home / "undolist");
  std::string renlist = readFile(home / "renlist");
  windows.yesNoAnswers = {Answer::No};
  core.cmdUndo_Click();
  EXPECT_EQ(core.state().undo, kNo);
  EXPECT_TRUE(windows.undoButtonsVisible);
  EXPECT_EQ(readFile(home / "renlist"), renlist);
  EXPECT_EQ(readFile(home / "undolist"), journal);
  // The OK in renameBatch has unloaded the confirmation window, and after No it must not be loaded
  // again.
  EXPECT_FALSE(core.shownamesLoaded());
}

// Yes hides the undo buttons at once, and Cancel does not bring them back. The journal is
// untouched, because it is OK that replaces it.
TEST_F(Undo, YesThenCancelRenamesNothing) {
  renameBatch();
  std::string journal = readFile(home / "undolist");
  core.cmdUndo_Click();
  core.frmShownames().cmdCancel_Click();
  EXPECT_EQ(listDir(photos), (Lines{"pic1.jpg", "pic2.jpg"}));
  EXPECT_FALSE(windows.undoButtonsVisible);
  EXPECT_EQ(readFile(home / "undolist"), journal);
}

TEST_F(Undo, SaveUndoWritesDirectoryThenJournal) {
  renameBatch();
  windows.dialogAnswers = {home / "batch"};
  core.cmdSaveUndo_Click();
  // The directory comes first because the journal lines hold bare names, which mean nothing
  // without their folder.
  EXPECT_EQ(readFile(home / "BATCH.und"), photos + "/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  EXPECT_EQ(windows.dialogs, std::vector<DialogKind>{DialogKind::Save});
  EXPECT_TRUE(core.unnameLoaded()) << "the dialog's window is loaded";
  EXPECT_FALSE(windows.unnameShown) << "but not shown";
  EXPECT_TRUE(windows.boxes.size() == 0) << "no message on success";
}

// The file's part of the name is put in upper case, and ".und" is added unless the name already
// ends so in any case. "b2.und" becomes B2.UND, while "b4.txt" keeps its ending and becomes
// B4.TXT.und.
TEST_F(Undo, SaveUndoNaming) {
  struct Row {
    const char* chosen;
    const char* written;
  } rows[] = {
      {"batch", "BATCH.und"}, {"b2.und", "B2.UND"}, {"b3.Und", "B3.UND"}, {"b4.txt", "B4.TXT.und"}};
  // An empty journal is enough here, since just the name of the saved file is checked.
  writeFile(home / "undolist", "");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.chosen);
    ::mkdir((home / "sub").c_str(), 0755);
    // The folder "sub" must stay in lower case: upper-casing the whole path would point to a
    // folder that does not exist.
    windows.dialogAnswers = {home.path() + "/sub/" + row.chosen};
    core.cmdSaveUndo_Click();
    EXPECT_TRUE(fileExists(home.path() + "/sub/" + row.written));
  }
}

// With no dialog answer queued, the fake dialog counts as cancelled.
TEST_F(Undo, SaveUndoCancelledWritesNothingAndReturnsHome) {
  std::string elsewhere = home / "elsewhere";
  ::mkdir(elsewhere.c_str(), 0755);
  ASSERT_EQ(::chdir(elsewhere.c_str()), 0);  // as a dialog that browsed away would leave it
  core.cmdSaveUndo_Click();
  // Working files are opened by bare name, so a current directory left elsewhere would send the
  // next ones there.
  EXPECT_EQ(files.currentDir(), home.path());
  EXPECT_EQ(listDir(elsewhere), Lines{});
}

TEST_F(Undo, UndoPreviousRoundTrip) {
  renameBatch();
  windows.dialogAnswers = {home / "trip"};
  core.cmdSaveUndo_Click();
  core.Form_Unload();  // a later run of the program
  FakeWindows later;
  // Set to a folder other than photos, so that the check on later.dir below proves a change.
  later.dir = home.path();
  // The second form has its own window and state but shares the file operations, so what it knows
  // of the batch comes from disk.
  MainForm next(later, later, later, files);
  next.Form_Load();
  // The dialog was answered with "trip", but the file was saved as TRIP.und.
  later.dialogAnswers = {home / "TRIP.und"};
  next.Cmdundoprev_Click();
  EXPECT_EQ(later.dialogs, std::vector<DialogKind>{DialogKind::Open});
  EXPECT_EQ(next.state().path, photos + "/");
  EXPECT_EQ(later.dir, photos + "/") << "the directory list follows";
  // The directory line has gone into state().path; undolist gets the remaining lines alone.
  EXPECT_EQ(readFile(home / "undolist"), "pic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  ASSERT_NE(later.shownames, nullptr);
  EXPECT_EQ(later.shownames->captions[ShownamesLabel::Label5], "0") << "no Rename yet";
  EXPECT_EQ(later.shownames->entries,
            (Lines{"Rename pic1.jpg > a.jpg", "Rename pic2.jpg > b.jpg"}));
  next.frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
}

// Each of these files is refused before anything is taken over from it: one message naming the
// file, with the journal and the path left as they were.
TEST_F(Undo, UndoPreviousRefusesFilesThatAreNoUndoFiles) {
  struct Row {
    const char* name;
    // A std::string rather than a const char*, because one row holds a NUL in the middle and a C
    // string would end there.
    std::string bytes;
  } rows[] = {{"empty", ""},
              {"no directory line", "\r\npic1.jpg > a.jpg\r\n"},
              {"first line no directory", "pic1.jpg > a.jpg\r\n"},
              {"directory missing", home.path() + "/gone/\r\nx > y\r\n"},
              {"first line a file", home.path() + "/Photos/a.jpg\r\n"},
              // Found by fuzzing: the system would see only the directory before the NUL.
              {"first line holds a NUL", home.path() + "/Photos" + std::string(1, '\0') + "x\r\n"}};
  writeFile(home / "undolist", "kept\r\n");
  core.state().path = "/kept/";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, so that the count below covers one attempt.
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
  EXPECT_FALSE(core.shownamesLoaded());
}

// A valid directory line with no renames after it is accepted, unlike an empty file: both lists
// become empty and the window is shown with no entries.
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
  // The first line reaches outside by its old name, the second by its new one; both must fail,
  // since either would move a file across the folder's edge.
  writeFile(home / "evil.und", photos + "/\r\n../secret > a.jpg.bak\r\na.jpg > ../taken\r\n\r\n");
  windows.dialogAnswers = {home / "evil.und"};
  core.Cmdundoprev_Click();
  core.frmShownames().cmdOk_Click();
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
  // After this move the home has no Photos folder, so resolving "Photos/" from the current
  // directory would find nothing.
  ASSERT_EQ(::rename(photos.c_str(), (moved + "/Photos").c_str()), 0);
  writeFile(moved + "/BATCH.und", "Photos/\r\npic1.jpg > a.jpg\r\npic2.jpg > b.jpg\r\n");
  windows.dialogAnswers = {moved + "/BATCH.und"};
  core.Cmdundoprev_Click();
  EXPECT_EQ(core.state().path, moved + "/Photos/");
  EXPECT_EQ(windows.dir, moved + "/Photos/") << "the directory list shows where the renames go";
  core.frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(moved + "/Photos"), (Lines{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(moved + "/Photos/b.jpg"), "B");
}

// ">" is an ordinary character of a name; only the " > " between two names separates.
TEST_F(Undo, NamesHoldingGreaterThanRenameAndUndo) {
  writeFile(photos + "/c>d.txt", "CD");
  // This name holds " >" but no space after it, so its journal line "x >_2.txt > x >.txt" still
  // has just one separator.
  writeFile(photos + "/x >.txt", "X");
  windows.showFiles({"c>d.txt", "x >.txt"}, {"c>d.txt", "x >.txt"});
  // In the results "*" stands for the old name without its ending and "#" for the number:
  // "c>d.txt" becomes "c>d_1.txt".
  windows.txtName = "*_#";
  windows.combo = "1";
  core.cmdRename_Click();
  core.frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg", "c>d_1.txt", "x >_2.txt"}));
  EXPECT_EQ(readFile(home / "undolist"), "c>d_1.txt > c>d.txt\r\nx >_2.txt > x >.txt\r\n");
  core.cmdUndo_Click();
  core.frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg", "c>d.txt", "x >.txt"}));
  EXPECT_EQ(readFile(photos + "/c>d.txt"), "CD");
}

// A new name its undo line could not carry back (only an edited list holds one) fails
// before anything is renamed, so its undo can never rename another file.
TEST_F(Undo, NewNamesTheUndoLineCannotCarryFail) {
  // Undoing the second line would need "b > c > b.jpg", which, split at its first separator, would
  // rename a file b to "c > b.jpg".
  writeFile(home / "renlist", "a.jpg > a >\r\nb.jpg > b > c\r\n");
  // Set by hand, as no command has run; OK needs just this path and renlist.
  core.state().path = photos + "/";
  core.frmShownames().cmdOk_Click();
  EXPECT_EQ(listDir(photos), (Lines{"a.jpg", "b.jpg"}));
  // No rename took place, so the journal has no line for either entry.
  EXPECT_EQ(readFile(home / "undolist"), "");
  EXPECT_EQ(windows.unname->items, (Lines{"a.jpg > a >", "b.jpg > b > c"}));
}

TEST_F(Undo, UndoPreviousCancelledStopsBeforeGoingHome) {
  core.Cmdundoprev_Click();
  EXPECT_TRUE(windows.boxes.empty());
  EXPECT_FALSE(core.shownamesLoaded());
}

}  // namespace
}  // namespace quorbix::test
