// SPDX-License-Identifier: GPL-3.0-or-later
// Undo files of the longest names a batch can give. FAT, exFAT and NTFS hold a name of 255
// UTF-16 units of up to three bytes each, so an undo line of two names there runs to well
// over a thousand bytes; the program's own undo file of such a batch, saved with Save Undo or
// kept in the history, is read back by Undo Previous in a later run and listed for confirming.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "corefixture.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

std::string times(std::string_view piece, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += piece;
  return s;
}

// Characters of one UTF-16 unit in three bytes of UTF-8.
const std::string kEuro = "\xE2\x82\xAC";  // U+20AC
const std::string kJi = "\xE5\xAD\x97";    // U+5B57
const std::string kA = "\xE3\x81\x82";     // U+3042
const std::string kHan = "\xED\x95\x9C";   // U+D55C

Lines prompts(const std::vector<MessageBoxCall>& boxes) {
  Lines shown;
  for (const MessageBoxCall& box : boxes) shown.push_back(box.prompt);
  return shown;
}

class UndoLongNames : public CoreFixture {
 protected:
  UndoLongNames() {
    photos = home / "Photos";
    ::mkdir(photos.c_str(), 0755);
  }
  std::string photos;
};

TEST_F(UndoLongNames, UndoPreviousReadsAndListsTheProgramsOwnUndoFiles) {
  // The "undolist" of a batch on NTFS: two files given names of 200 such characters, one of
  // 255, the most a name holds there.
  const Lines journal = {
      times(kEuro, 200) + " > " + times(kJi, 200),
      times(kA, 200) + " > " + times(kHan, 200),
      times(kEuro, 255) + " > " + times(kJi, 255),
  };
  ASSERT_EQ(journal[0].size(), 1203u);
  ASSERT_EQ(journal[2].size(), 765u + 3u + 765u);

  const struct Row {
    const char* name;
    // Writes the undo file of the batch as the program does, and gives its path.
    std::function<std::string()> write;
  } rows[] = {
      {"saved with Save Undo",
       [&] {
         writeFile(home / std::string(text::kUndolist), crlf(journal));
         session.setBatchDir(photos);
         windows.dialogAnswers = {home / "long"};
         core.cmdSaveUndo_Click();
         EXPECT_EQ(prompts(windows.boxes), Lines{});
         return home / "LONG.und";
       }},
      {"kept in the undo history",
       [&] {
         auto file = files.openHistory(home / "history", photos + "/", 0);
         for (const std::string& line : journal) EXPECT_EQ(file->append(line), 0);
         EXPECT_EQ(file->sync(), 0);
         EXPECT_EQ(file->finish(HistoryEnd::kDone), 0);
         return file->path();
       }},
  };
  // The confirmation list is sorted: both lines of euro signs first, the shorter name ahead.
  Lines listed;
  for (std::size_t i : {0, 2, 1}) listed.push_back(std::string(text::kRenamePrefix) + journal[i]);
  Lines written{photos + "/"};
  written.insert(written.end(), journal.begin(), journal.end());

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string chosen = row.write();
    ASSERT_EQ(readFile(chosen), crlf(written));

    Session later({.home = home.path()});  // a later run of the program
    writeFile(home / std::string(text::kUndolist), "earlier.txt > journal.txt\r\n");
    later.windows.dialogAnswers = {chosen};
    later.core.Cmdundoprev_Click();
    EXPECT_EQ(prompts(later.windows.boxes), Lines{std::string(text::kUndoQuestion)});
    EXPECT_EQ(later.core.state().path, photos + "/");
    EXPECT_EQ(later.windows.dir, photos + "/");
    EXPECT_EQ(readFile(home / std::string(text::kUndolist)), crlf(journal));
    if (later.windows.shownames == nullptr) {
      ADD_FAILURE() << "no confirmation window";
      continue;
    }
    EXPECT_TRUE(later.windows.shownamesShown);
    EXPECT_EQ(later.windows.shownames->entries, listed);
  }
}

}  // namespace
}  // namespace quorbix::test
