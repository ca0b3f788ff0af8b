// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation window's splitline: a "renlist" line into the form's old and new name.
#include <gtest/gtest.h>

#include <string>

#include "corefixture.h"
#include "shownamesform.h"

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

}  // namespace
}  // namespace quorbix::test
