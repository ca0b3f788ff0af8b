// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation window's Remove from list with a selection that reaches past the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corefixture.h"
#include "forms/shownamesform.h"

namespace quorbix::test {
namespace {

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
    ShownamesForm& confirm = core.forms().frmShownames();
    windows.shownames->selected = row.selected;
    confirm.cmdRemove_Click();
    EXPECT_EQ(readFile(home / "renlist"), crlf(row.left));
    core.forms().unloadShownames();
  }
}

}  // namespace
}  // namespace quorbix::test
