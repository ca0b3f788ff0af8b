// SPDX-License-Identifier: GPL-3.0-or-later
// The Rename command against the fake window: checks, working files, new names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "rules/texts.h"
#include "workedexamples.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// Declared ahead because working() in the fixture calls it before its definition.
Lines fileLines(const std::string& path);

// The tests set fields of the fake `windows`, call a click handler of `core`, then compare the
// message boxes, the call log and the working files under `home`. Boxes and log pile up from one
// command to the next, so a test running several must clear them where it checks counts or
// positions.
class RenameCommand : public CoreFixture {
 protected:
  // A batch of `size` files with `oldName` at `position` (from 1).
  void batch(const std::string& tmpl, const std::string& ext, const std::string& digits,
             const std::string& oldName, long position, long size) {
    // The names exist only in the fake list; no file is made for them. With size 3, position 1 and
    // old name "a.b" the list is a.b, f2.x, f3.x.
    Lines names;
    for (long i = 1; i <= size; ++i)
      names.push_back(i == position ? oldName : "f" + std::to_string(i) + ".x");
    windows.files = names;
    // Every file is selected, so a file's place in the list is also its place in the batch, and
    // callers can find its new name at position - 1.
    windows.selected.assign(names.size(), true);
    windows.txtName = tmpl;
    windows.txtExt = ext;
    windows.combo = digits;
    core.cmdRename_Click();
  }
  Lines working(std::string_view name) { return fileLines(home / std::string(name)); }
  // Whether the command went on to the confirmation window since the log was cleared.
  bool confirmed() const {
    // The search covers the whole log, so an entry from an earlier command would count too.
    return std::find(windows.log.begin(), windows.log.end(), "showShownames") != windows.log.end();
  }
};

// Splits a working file at its CR LF pairs: "a\r\nb\r\n" gives "a" and "b", and an empty file
// gives no lines. Text after the last CR LF fails the test and is left out of the result. The
// check is an EXPECT because ASSERT needs a function returning void.
Lines fileLines(const std::string& path) {
  std::string bytes = readFile(path);
  Lines lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    auto end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // Without this break, npos + 2 would wrap round to 1 and the loop would go on from there.
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Runs the shared table. A null newName marks a row the command must refuse; a null title marks an
// accepted row that shows no message.
TEST_F(RenameCommand, WorkedExamples) {
  for (const auto& row : kWorkedExamples) {
    SCOPED_TRACE(row.shows);
    windows.boxes.clear();
    windows.log.clear();
    // Seeded for each row, so that a refused row can prove renlist was not rewritten.
    writeFile(home / "renlist", "earlier\r\n");
    batch(row.tmpl, row.ext, row.digits, row.oldName, row.position, row.size);
    Lines newnames = working(text::kNewname);
    if (row.newName == nullptr) {
      EXPECT_FALSE(confirmed());
      // Unlike renlist, newname must hold no lines after a refusal, even when an earlier row
      // filled it.
      EXPECT_TRUE(newnames.empty());
      ASSERT_EQ(windows.boxes.size(), 1u);
      EXPECT_EQ(windows.boxes[0].prompt, text::kOptionZero);
      EXPECT_EQ(windows.boxes[0].title, "OOPS !");
      EXPECT_EQ(readFile(home / "renlist"), "earlier\r\n") << "renlist kept";
      // The loop never resets this pointer, so after an accepted row it can be null only if the
      // command closed that row's window before refusing.
      EXPECT_EQ(windows.shownames, nullptr);
      continue;
    }
    // An ASSERT, because the next check indexes the list and must not run on a short one.
    ASSERT_EQ(newnames.size(), static_cast<std::size_t>(row.size));
    EXPECT_EQ(newnames[row.position - 1], row.newName);
    if (row.title == nullptr) {
      EXPECT_TRUE(windows.boxes.empty());
    } else {
      ASSERT_EQ(windows.boxes.size(), 1u);
      EXPECT_EQ(windows.boxes[0].title, row.title);
    }
    EXPECT_TRUE(windows.shownamesShown);
  }
}

// The numbers are texts, as they stand in the new names. `extra` is the width reached less the
// digits asked for: "1" with 1000 files needs four digits, so it is "3".
struct WideningRow {
  const char* digits;
  int size;
  const char* title;  // nullptr: no message
  const char* extra;
  const char* firstNumber;
  const char* lastNumber;
};

TEST_F(RenameCommand, WideningBoundaries) {
  // Rows sit on both sides of 9, 99 and 999. The last two show the limits of padding: asking for 9
  // digits still gives four, "0001", and with four digits file 32767 simply gets a longer number,
  // with no message.
  const WideningRow rows[] = {
      {"1", 9, nullptr, "", "1", "9"},
      {"1", 10, "MORE THAN 9", "1", "01", "10"},
      {"1", 99, "MORE THAN 9", "1", "01", "99"},
      {"1", 100, "MORE THAN 99", "2", "001", "100"},
      {"1", 999, "MORE THAN 99", "2", "001", "999"},
      {"1", 1000, "MORE THAN 999", "3", "0001", "1000"},
      {"2", 99, nullptr, "", "01", "99"},
      {"2", 100, "MORE THAN 99", "1", "001", "100"},
      {"2", 999, "MORE THAN 99", "1", "001", "999"},
      {"2", 1000, "MORE THAN 999", "2", "0001", "1000"},
      {"3", 999, nullptr, "", "001", "999"},
      {"3", 1000, "MORE THAN 999", "1", "0001", "1000"},
      {"4", 32767, nullptr, "", "0001", "32767"},
      {"9", 5, nullptr, "", "0001", "0005"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.digits) + " x " + std::to_string(row.size));
    windows.boxes.clear();
    // The empty extension field keeps each file's own, so the first new name ends in ".b" and the
    // last in ".x". Ten files with one digit give n01.b up to n10.x.
    batch("n", "", row.digits, "a.b", 1, row.size);
    Lines newnames = working(text::kNewname);
    ASSERT_EQ(newnames.size(), static_cast<std::size_t>(row.size));
    EXPECT_EQ(newnames.front(), std::string("n") + row.firstNumber + ".b");
    EXPECT_EQ(newnames.back(), std::string("n") + row.lastNumber + ".x");
    if (row.title == nullptr) {
      EXPECT_TRUE(windows.boxes.empty());
      continue;
    }
    ASSERT_EQ(windows.boxes.size(), 1u) << "one message per batch";
    EXPECT_EQ(windows.boxes[0].title, row.title);
    // The double space before the count and the bare CR between the sentences are part of the
    // expected text.
    EXPECT_EQ(windows.boxes[0].prompt, "You've selected  " + std::to_string(row.size) +
                                           " files.\rQuorbix will add " + row.extra +
                                           " extra digits...");
    EXPECT_EQ(windows.boxes[0].buttons, Buttons::Ok);
    EXPECT_EQ(windows.combo, row.digits) << "the digit count itself is not changed";
  }
}

// `refusedText` is the whole text of the refused field, as the message quotes it, not just the
// illegal character.
struct FieldRow {
  const char* name;
  const char* ext;
  const char* refusedText;  // nullptr: accepted
  const char* selected;     // which box gets selecttext
};

TEST_F(RenameCommand, FieldValidation) {
  // A star is accepted in the name but refused in the extension. With "a*" in both fields the
  // selection still lands on txtName, which holds the same text as the refused extension; with
  // "A*" the case differs and txtExt is selected.
  const FieldRow rows[] = {
      {"", "", nullptr, nullptr},
      {"*", "", nullptr, nullptr},
      {"x", "*", "*", "selecttext txtExt"},
      {"a*", "a*", "a*", "selecttext txtName"},
      {"A*", "a*", "a*", "selecttext txtExt"},
      {"x?y", "", "x?y", "selecttext txtName"},
      {"a\\b", "", "a\\b", "selecttext txtName"},
      {"a/b", "", "a/b", "selecttext txtName"},
      {"a:b", "", "a:b", "selecttext txtName"},
      {"a\"b", "", "a\"b", "selecttext txtName"},
      {"a<b", "", "a<b", "selecttext txtName"},
      {"a>b", "", "a>b", "selecttext txtName"},
      {"a|b", "", "a|b", "selecttext txtName"},
      {"ok", "t|x", "t|x", "selecttext txtExt"},
      {"a?b:c|", "", "a?b:c|", "selecttext txtName"},
      {". # ; , [ ] + = é", ".#;,[]+= é", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " | " + row.ext);
    windows.log.clear();
    windows.boxes.clear();
    // Written anew for each row, since an accepted row replaces it.
    writeFile(home / "oldname", "kept\r\n");
    windows.files = {"a.txt"};
    windows.selected = {true};
    windows.txtName = row.name;
    windows.txtExt = row.ext;
    windows.combo = "1";
    core.cmdRename_Click();
    if (row.refusedText == nullptr) {
      EXPECT_TRUE(confirmed());
      EXPECT_TRUE(windows.boxes.empty());
      continue;
    }
    EXPECT_FALSE(confirmed());
    ASSERT_EQ(windows.boxes.size(), 1u) << "one message at most";
    EXPECT_EQ(windows.boxes[0].prompt, std::string("Illegal character in ") + row.refusedText);
    EXPECT_EQ(windows.boxes[0].title, "OOPS !");
    // Exactly two entries: the message at 0 and the selection at 1.
    ASSERT_EQ(windows.log.size(), 2u);
    EXPECT_EQ(windows.log[1], row.selected) << "the message comes first, then the selection";
    EXPECT_EQ(core.state().selected, 1);
    EXPECT_EQ(readFile(home / "oldname"), "kept\r\n") << "no working file touched";
  }
}

TEST_F(RenameCommand, NothingSelectedTouchesNoWorkingFile) {
  for (auto name : {text::kOldname, text::kNewname, text::kRenlist}) {
    writeFile(home / std::string(name), "earlier\r\n");
  }
  windows.dir = "/some/dir";
  windows.showFiles({"a.txt", "b.txt"}, {});
  // Set beforehand, so that the command's clearing of it can be seen.
  core.state().undo = true;
  core.cmdRename_Click();
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_EQ(windows.boxes[0].prompt, "Please select file(s) to rename.");
  EXPECT_EQ(windows.boxes[0].title, "OOPS !");
  EXPECT_FALSE(confirmed());
  EXPECT_EQ(core.state().selected, 0);
  EXPECT_FALSE(core.state().undo) << "cleared even when a check stops the command";
  EXPECT_EQ(core.state().path, "/some/dir/");
  for (auto name : {text::kOldname, text::kNewname, text::kRenlist}) {
    EXPECT_EQ(readFile(home / std::string(name)), "earlier\r\n");
  }

  // The boxes are not cleared here, so the second refusal brings the count to 2.
  windows.showFiles({}, {});
  core.cmdRename_Click();
  EXPECT_EQ(windows.boxes.size(), 2u) << "an empty list is refused the same way";
}

TEST_F(RenameCommand, MoreThan32767FilesRefusedBeforeAnyWorkingFile) {
  // 32768 names, one more than a batch may hold.
  Lines names;
  for (int i = 0; i < 32768; ++i) names.push_back("f" + std::to_string(i));
  windows.files = names;
  windows.selected.assign(names.size(), true);
  windows.txtName = "*";
  core.cmdRename_Click();
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_EQ(windows.boxes[0].title, "OOPS !");
  EXPECT_EQ(windows.boxes[0].prompt, text::kTooManyFiles);
  EXPECT_FALSE(fileExists(home / "oldname"));

  windows.selected[0] = false;  // 32767 is the most a batch holds
  windows.boxes.clear();
  core.cmdRename_Click();
  EXPECT_TRUE(windows.boxes.empty());
  EXPECT_EQ(core.state().selected, 32767);
}

TEST_F(RenameCommand, ListOrderPairsAndConfirmation) {
  windows.dir = home.path() + "/Photos";
  // The selection is given out of list order, so the files below show that numbering follows the
  // list and skips unselected files.
  windows.showFiles({"a1.jpg", "b2.jpg", "c3.jpg", "d4.jpg", "e5.jpg"},
                    {"e5.jpg", "a1.jpg", "c3.jpg"});
  windows.txtName = "pic";
  windows.combo = "1";
  core.cmdRename_Click();
  EXPECT_TRUE(confirmed());
  EXPECT_EQ(core.state().selected, 3);
  EXPECT_EQ(core.state().path, home.path() + "/Photos/");
  EXPECT_EQ(working(text::kOldname), (Lines{"a1.jpg", "c3.jpg", "e5.jpg"})) << "list order";
  EXPECT_EQ(working(text::kNewname), (Lines{"pic1.jpg", "pic2.jpg", "pic3.jpg"}));
  EXPECT_EQ(working(text::kRenlist),
            (Lines{"a1.jpg > pic1.jpg", "c3.jpg > pic2.jpg", "e5.jpg > pic3.jpg"}));
  ASSERT_NE(windows.shownames, nullptr);
  EXPECT_TRUE(windows.shownamesShown);
  EXPECT_EQ(windows.shownames->captions[ShownamesLabel::Count], " 3");
  EXPECT_EQ(
      windows.shownames->entries,
      (Lines{"Rename a1.jpg > pic1.jpg", "Rename c3.jpg > pic2.jpg", "Rename e5.jpg > pic3.jpg"}));
}

TEST_F(RenameCommand, NamesTravelByteForByte) {
  const std::string latin1 = "caf\xe9.txt";  // not valid UTF-8
  windows.showFiles({latin1}, {latin1});
  // The star stands for the old name without its extension, so the byte E9 must pass through the
  // template unchanged. With "0" digits no number is added.
  windows.txtName = "*_x";
  windows.combo = "0";
  core.cmdRename_Click();
  EXPECT_EQ(readFile(home / "renlist"), latin1 + " > caf\xe9_x.txt\r\n");
}

TEST_F(RenameCommand, OpenConfirmationIsClosedBeforeItsFilesAreRewritten) {
  windows.showFiles({"a.txt"}, {"a.txt"});
  core.cmdRename_Click();
  // The second command needs an open window to close, or the order checked below would prove
  // nothing.
  ASSERT_TRUE(core.forms().shownamesLoaded());
  windows.log.clear();
  windows.showFiles({"b.txt"}, {"b.txt"});
  core.cmdRename_Click();
  ASSERT_GE(windows.log.size(), 3u);
  EXPECT_EQ(windows.log[0], "destroyShownames");
  EXPECT_EQ(windows.log[1], "createShownames");
  // The name field is empty here, so the new name is the number alone with the old extension.
  EXPECT_EQ(windows.shownames->entries, (Lines{"Rename b.txt > 1.txt"}));
}

TEST_F(RenameCommand, StartValuesAndUnload) {
  // A separate window and form, so the values seen come from this Form_Load. `files` is shared,
  // which is why the home directory is the same.
  FakeWindows fresh;
  MainForm started(fresh, fresh, fresh, files);
  started.Form_Load();
  EXPECT_EQ(fresh.combo, "1");
  EXPECT_EQ(fresh.sample, "1.*");
  EXPECT_EQ(started.state().homepath, home.path());
  EXPECT_FALSE(started.state().undo);
  EXPECT_EQ(started.state().selected, 0);

  for (const char* name : {"oldname", "newname", "renlist", "undolist", "unnameable"}) {
    writeFile(home / name, "x\r\n");
  }
  started.Form_Unload();
  // Unloading deletes the other four working files but keeps the failure list, "unnameable".
  EXPECT_EQ(listDir(home.path()), (Lines{"unnameable"}));
  started.Form_Unload();  // nothing left to delete: no complaint
  EXPECT_TRUE(fresh.boxes.empty());
}

TEST_F(RenameCommand, SampleFollowsTheFields) {
  windows.txtName = "photo";
  windows.combo = "2";
  windows.txtExt = "jpg";
  core.showsample();
  EXPECT_EQ(windows.sample, "photo01.jpg");
  windows.txtName = "";
  windows.txtExt = "";
  windows.combo = "1";
  core.showsample();
  // With both fields empty the sample has no dot, unlike the "1.*" set by Form_Load.
  EXPECT_EQ(windows.sample, "1*");
}

// Run as an ordinary user, so that it holds where the tests run as root too.
TEST_F(RenameCommand, UnwritableStartupDirectoryNamesFileDirectoryAndReason) {
  // Only root can switch to another user, and root itself would pass the permission check this
  // test relies on.
  if (::geteuid() != 0) GTEST_SKIP() << "running the command as another user needs root";
  ::chmod(home.path().c_str(), 0755);  // nobody may enter it, not write in it
  windows.showFiles({"a.txt"}, {"a.txt"});
  const std::string said = asNobody([&]() -> std::string {
    // The exception is turned into text inside the callback, so asNobody has only a string to hand
    // back. "no error" makes the comparison fail if nothing was thrown.
    try {
      core.cmdRename_Click();
      return "no error";
    } catch (const FileError& e) {
      return e.path() + " | " + e.reason();
    }
  });
  // The error must name oldname, the first working file the command fails to write.
  EXPECT_EQ(said, home / "oldname" + " | " + std::strerror(EACCES));
  ::chmod(home.path().c_str(), 0700);
}

}  // namespace
}  // namespace quorbix::test
