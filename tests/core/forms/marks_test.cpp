// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation list marks each entry that would fail if OK were pressed now, and the
// failure list says why each failure of the batch just run happened.
#include <gtest/gtest.h>

#include "corefixture.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

class Marks : public CoreFixture {
 protected:
  Marks() {
    photos = home / "Photos";
    ::mkdir(photos.c_str(), 0755);
    session.setBatchDir(photos);
  }
  void put(const Lines& names) {
    for (const std::string& n : names) writeFile(photos + "/" + n, n);
  }
  // The problems shown beside each entry, in the order shown.
  std::vector<std::pair<std::string, std::string>> shown() {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < windows.shownames->entries.size(); ++i) {
      out.emplace_back(windows.shownames->entries[i], windows.shownames->problems[i]);
    }
    return out;
  }
  std::string photos;
};

TEST_F(Marks, LoadMarksWhatWouldFailInTheOrderOfTheBatch) {
  put({"a.jpg", "b.jpg", "c.jpg", "pic1.jpg"});
  writeFile(home / "renlist", crlf({"b.jpg > c.jpg", "c.jpg > d.jpg", "a.jpg > pic1.jpg",
                                    "gone.jpg > e.jpg", "d.jpg > f.jpg"}));
  // Shown sorted, but replayed in the order the batch runs. An ordinary batch runs as listed:
  // b.jpg > c.jpg finds c.jpg still there, and the d.jpg that c.jpg becomes is not renamed on.
  core.forms().frmShownames();
  EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{
                         {"Rename a.jpg > pic1.jpg", "A file named pic1.jpg already exists."},
                         {"Rename b.jpg > c.jpg", "A file named c.jpg already exists."},
                         {"Rename c.jpg > d.jpg", ""},
                         {"Rename d.jpg > f.jpg",
                          "d.jpg is a name this batch has just given to another file, which is not "
                          "renamed twice."},
                         {"Rename gone.jpg > e.jpg", "gone.jpg is no longer in this directory."},
                     }));

  // An undo batch goes in chain order: the chain b > c > d > f from its far end, where d.jpg
  // is missing, so only that link fails.
  core.forms().unloadShownames();
  core.state().undo = true;
  core.forms().frmShownames();
  EXPECT_EQ(shown(), (std::vector<std::pair<std::string, std::string>>{
                         {"Rename a.jpg > pic1.jpg", "A file named pic1.jpg already exists."},
                         {"Rename b.jpg > c.jpg", ""},
                         {"Rename c.jpg > d.jpg", ""},
                         {"Rename d.jpg > f.jpg", "d.jpg is no longer in this directory."},
                         {"Rename gone.jpg > e.jpg", "gone.jpg is no longer in this directory."},
                     }));
}

TEST_F(Marks, RemoveAndUndoListAgainWithFreshMarks) {
  put({"a.jpg", "b.jpg"});
  writeFile(home / "renlist", crlf({"a.jpg > x.jpg", "b.jpg > x.jpg"}));
  core.forms().frmShownames();
  EXPECT_EQ(windows.shownames->problems,
            (Lines{"", "x.jpg is the new name of an earlier entry too."}));
  windows.shownames->selected = {0};  // a.jpg > x.jpg taken out: b.jpg may have x.jpg now
  core.forms().frmShownames().cmdRemove_Click();
  EXPECT_EQ(windows.shownames->entries, (Lines{"Rename b.jpg > x.jpg"}));
  EXPECT_EQ(windows.shownames->problems, (Lines{""}));

  core.forms().frmShownames().cmdOk_Click();
  writeFile(photos + "/b.jpg", "in the way");
  core.cmdUndo_Click();  // x.jpg > b.jpg, while a new b.jpg is there
  EXPECT_EQ(windows.shownames->entries, (Lines{"Rename x.jpg > b.jpg"}));
  EXPECT_EQ(windows.shownames->problems, (Lines{"A file named b.jpg already exists."}));
}

TEST_F(Marks, FailuresOfThisBatchSayWhyEarlierOnesCannot) {
  put({"a.jpg", "b.jpg", "taken.jpg"});
  writeFile(home / "unnameable", "old.jpg > older.jpg\r\n");  // from an earlier run
  writeFile(home / "renlist", crlf({"a.jpg > taken.jpg", "b.jpg > c.jpg", "gone.jpg > d.jpg",
                                    "no separator", "a.jpg > c.jpg"}));
  core.forms().frmShownames().cmdOk_Click();
  ASSERT_NE(windows.unname, nullptr);
  EXPECT_EQ(windows.unname->items, (Lines{"old.jpg > older.jpg", "a.jpg > taken.jpg",
                                          "gone.jpg > d.jpg", "no separator", "a.jpg > c.jpg"}));
  EXPECT_EQ(windows.unname->reasons,
            (Lines{"", "A file named taken.jpg already exists.",
                   "gone.jpg is no longer in this directory.",
                   "This line is not an old name and a new name with \" > \" between them.",
                   "c.jpg is the new name of an earlier entry too."}));
}

}  // namespace
}  // namespace quorbix::test
