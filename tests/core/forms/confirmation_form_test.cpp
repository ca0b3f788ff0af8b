// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation window's splitline, a "renlist" line into the form's old and new name,
// and Remove from list with a selection that reaches past the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corefixture.h"
#include "forms/shownamesform.h"

namespace quorbix::test {
namespace {

TEST_F(CoreFixture, SplitlineSetsBothNamesOrLeavesThemForALineWithoutSeparator) {
  writeFile(home / "renlist", "");
  core.setBatchDir(home.dir());
  ShownamesForm& confirm = core.frmShownames();

  EXPECT_TRUE(confirm.splitline("IMG_0001.JPG > Holiday 1.jpg"));
  EXPECT_EQ(confirm.oldname, "IMG_0001.JPG");
  EXPECT_EQ(confirm.newname, "Holiday 1.jpg");

  EXPECT_TRUE(confirm.splitline("a > b > c")) << "the first separator splits";
  EXPECT_EQ(confirm.oldname, "a");
  EXPECT_EQ(confirm.newname, "b > c");

  for (const char* line : {"", "a>b", "a >b", "no separator"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(confirm.splitline(line));
    EXPECT_EQ(confirm.oldname, "a") << "untouched";
    EXPECT_EQ(confirm.newname, "b > c");
  }
}

// Rows the list does not hold, a list with no entries among them, remove nothing; the rows it
// holds go as ever.
TEST_F(CoreFixture, RemoveFromListPassesOverRowsTheListDoesNotHold) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> selected;
    std::vector<std::string> left;
  } rows[] = {
      {"empty list", {}, {0, 1, -1}, {}},
      {"past the end", {"a > 1", "b > 2"}, {2, 3, -1}, {"a > 1", "b > 2"}},
      {"one row held among them", {"a > 1", "b > 2"}, {-1, 1, 2}, {"a > 1"}},
  };
  core.setBatchDir(home.dir());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    writeFile(home / "renlist", crlf(row.lines));
    ShownamesForm& confirm = core.frmShownames();
    windows.shownames->selected = row.selected;
    confirm.cmdRemove_Click();
    EXPECT_EQ(readFile(home / "renlist"), crlf(row.left));
    core.unloadShownames();
  }
}

}  // namespace
}  // namespace quorbix::test
