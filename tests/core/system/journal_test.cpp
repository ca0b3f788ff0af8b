// SPDX-License-Identifier: GPL-3.0-or-later
// The undo journal on disk: each line whole with its CR LF as soon as it is appended, and
// taking back the last line cuts the file to where that line began and no further.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "corefixture.h"

namespace quorbix::test {
namespace {

TEST(Journal, TakingBackCutsOnlyTheLastLine) {
  const struct {
    const char* name;
    const char* steps;  // a: append the next line, d: take back the last, s: sync
    std::string bytes;
  } rows[] = {
      {"nothing appended, nothing taken back", "", ""},
      {"taken back before any line", "d", ""},
      {"lines appended", "aas", crlf({"b > a", "d > c"})},
      {"the last line taken back", "aad", crlf({"b > a"})},
      {"taken back twice: the same line", "aadd", crlf({"b > a"})},
      {"appended again where the taken line began", "aada", crlf({"b > a", "f > e"})},
      {"the only line taken back", "ad", ""},
  };
  const std::string lines[] = {"b > a", "d > c", "f > e"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir home;
    PosixFileOps files;
    {
      std::unique_ptr<Journal> journal = files.openJournal(home / "undolist");
      std::size_t next = 0;
      for (const char* step = row.steps; *step != '\0'; ++step) {
        if (*step == 'a') EXPECT_EQ(journal->append(lines[next++]), 0);
        if (*step == 'd') EXPECT_EQ(journal->dropLast(), 0);
        if (*step == 's') EXPECT_EQ(journal->sync(), 0);
      }
      EXPECT_EQ(readFile(home / "undolist"), row.bytes) << "on disk before it is closed";
    }
    EXPECT_EQ(readFile(home / "undolist"), row.bytes);
  }
}

}  // namespace
}  // namespace quorbix::test
