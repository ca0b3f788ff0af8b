// SPDX-License-Identifier: GPL-3.0-or-later
// An undo file's bytes taken apart as Undo Previous takes them: its lines, a last line
// without a line end, a byte-order mark, and the bounds no batch's undo file goes beyond.
#include "rules/undofile.h"

#include <gtest/gtest.h>

#include "rules/texts.h"
#include "testfiles.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// Held as a std::string so that the rows can join it to literals with +, once or twice.
const std::string kBom(kByteOrderMark);

std::string lineTooLong(int line) {
  return std::string(text::kUndoLineTooLongStart) + std::to_string(line) +
         std::string(text::kUndoLineTooLongEnd);
}

// An entry line of exactly `bytes` bytes.
std::string entryOf(std::size_t bytes) {
  // The name and " > " take 765 + 3 = 768 bytes, and resize fills the rest with 'o': 1533 gives a
  // second name of 765 bytes, 1534 one of 766. A count below 768 would cut the separator off.
  std::string line = std::string(kUndoMostNameBytes, 'n') + " > ";
  line.resize(bytes, 'o');
  return line;
}

// Names of 255 UTF-16 units of three bytes each, as FAT, exFAT and NTFS hold them.
TEST(UndoFileBounds, AreThoseOfTheLargestBatch) {
  EXPECT_EQ(kUndoMostNameBytes, 765u);
  EXPECT_EQ(kUndoMostEntryLineBytes, 765u + 3u + 765u);
  // Mark, directory line and its CR LF, then 32767 entries of 1533 bytes with CR LF: 4101 + 32767
  // * 1535 = 50301446 bytes. Plain numbers are used so that a changed constant fails here.
  EXPECT_EQ(kUndoMostFileBytes, 3u + 4096u + 2u + 32767u * (765u + 3u + 765u + 2u));
}

TEST(UndoFileParse, LinesMarksAndProblems) {
  const std::string dir4096(4096, 'd');
  // U+20AC: one UTF-16 unit in three bytes.
  std::string euros255;
  // 255 * 3 = 765 bytes, so two such names with " > " between them make 1533 bytes, exactly the
  // longest entry line.
  for (int i = 0; i < 255; ++i) euros255 += "\xE2\x82\xAC";
  const std::string longestNames = euros255 + " > " + euros255;
  struct Row {
    const char* name;
    std::string bytes;
    Lines lines;
    // True when the bytes stop before a line end; the cut-off text is still expected among the
    // lines. Rows with a problem expect false.
    bool unended;
    // Empty when the bytes are accepted. Otherwise no lines are expected at all, even when good
    // ones came before the bad one.
    std::string problem;
  } rows[] = {
      {"CR LF after every line", "/p/\r\nb > a\r\nd > c\r\n", {"/p/", "b > a", "d > c"}, false, ""},
      {"lone LF", "/p/\nb > a\n", {"/p/", "b > a"}, false, ""},
      {"lone CR", "/p/\rb > a\r", {"/p/", "b > a"}, false, ""},
      {"CR, then CR LF: an empty line", "/p/\r\r\n", {"/p/", ""}, false, ""},
      {"LF, then CR: two line ends", "/p/\n\r", {"/p/", ""}, false, ""},
      {"the directory line alone", "/p/\r\n", {"/p/"}, false, ""},
      {"last line without a line end",
       "/p/\r\nb > a\r\nd > c",
       {"/p/", "b > a", "d > c"},
       true,
       ""},
      {"directory line alone, without a line end", "/p/", {"/p/"}, true, ""},
      {"byte-order mark passed over", kBom + "/p/\r\nb > a\r\n", {"/p/", "b > a"}, false, ""},
      {"byte-order mark before a cut-off line", kBom + "/p/\r\nb > a", {"/p/", "b > a"}, true, ""},
      {"only the first byte-order mark", kBom + kBom + "/p/\r\n", {kBom + "/p/"}, false, ""},
      {"a byte-order mark later is text",
       "/p/\r\n" + kBom + "b > a\r\n",
       {"/p/", kBom + "b > a"},
       false,
       ""},
      {"half a byte-order mark is text", "\xEF\xBB/p/\r\n", {"\xEF\xBB/p/"}, false, ""},
      {"empty", "", {}, false, std::string(text::kUndoFileEmpty)},
      {"a byte-order mark alone", kBom, {}, false, std::string(text::kUndoFileEmpty)},
      {"empty first line", "\r\nb > a\r\n", {}, false, std::string(text::kUndoFileNoDirLine)},
      {"a line end alone", "\n", {}, false, std::string(text::kUndoFileNoDirLine)},
      {"directory line of 4096 bytes", dir4096 + "\r\n", {dir4096}, false, ""},
      {"directory line of 4096 bytes after a byte-order mark",
       kBom + dir4096 + "\r\n",
       {dir4096},
       false,
       ""},
      {"directory line of 4097 bytes", dir4096 + "d\r\n", {}, false, lineTooLong(1)},
      {"directory line of 4097 bytes without a line end", dir4096 + "d", {}, false, lineTooLong(1)},
      {"entry of 1533 bytes",
       "/p/\r\n" + entryOf(1533) + "\r\n",
       {"/p/", entryOf(1533)},
       false,
       ""},
      {"entry of 1533 bytes without a line end",
       "/p/\r\n" + entryOf(1533),
       {"/p/", entryOf(1533)},
       true,
       ""},
      {"entry of 1534 bytes", "/p/\r\n" + entryOf(1534) + "\r\n", {}, false, lineTooLong(2)},
      {"two names of 255 three-byte characters",
       "/p/\r\n" + longestNames + "\r\n",
       {"/p/", longestNames},
       false,
       ""},
      {"a long entry after good ones",
       "/p/\r\nb > a\r\nd > c\r\n" + entryOf(1600),
       {},
       false,
       lineTooLong(4)},
      {"an entry as long as a directory line",
       "/p/\r\n" + dir4096 + "\r\n",
       {},
       false,
       lineTooLong(2)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const UndoFile file = parseUndoFile(row.bytes);
    EXPECT_EQ(file.lines, row.lines);
    EXPECT_EQ(file.unended, row.unended);
    EXPECT_EQ(file.problem, row.problem);
    // Refused bytes are left out, since the parser gives no lines for them and there is nothing to
    // compare.
    if (row.problem.empty()) {
      // The same lines as every working file is read in.
      std::string_view bytes = row.bytes;
      // One mark is taken off, as the parser does, so the row with two marks keeps the second as
      // text. Only the view is shortened; row.bytes stays whole.
      if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
      EXPECT_EQ(file.lines, splitLines(bytes));
    }
  }
}

TEST(UndoFileParse, AsManyLinesAsABatchHasAndNoMore) {
  std::string bytes = "/p/\r\n";
  // The same entry over and over: repeated lines are no problem to the parser, and short ones keep
  // the file far below the size limit, so that only the count can be refused below.
  for (std::size_t i = 0; i < kUndoMostEntries; ++i) bytes += "b > a\r\n";
  UndoFile file = parseUndoFile(bytes);
  EXPECT_EQ(file.problem, "");
  // One more than the entries, for the directory line.
  EXPECT_EQ(file.lines.size(), kUndoMostEntries + 1);

  bytes += "\r\n";  // one empty line more
  file = parseUndoFile(bytes);
  EXPECT_EQ(file.problem, text::kUndoFileTooManyLines);
  EXPECT_TRUE(file.lines.empty());
}

TEST(UndoFileParse, TheLargestUndoFileAndOneByteMore) {
  std::string bytes = kBom + std::string(kUndoMostDirLineBytes, 'd') + "\r\n";
  const std::string entry = entryOf(kUndoMostEntryLineBytes) + "\r\n";
  for (std::size_t i = 0; i < kUndoMostEntries; ++i) bytes += entry;
  // Stops the test if the bytes built miss the limit, since one byte more would then prove nothing
  // about it.
  ASSERT_EQ(bytes.size(), kUndoMostFileBytes);
  UndoFile file = parseUndoFile(bytes);
  EXPECT_EQ(file.problem, "");
  EXPECT_EQ(file.lines.size(), kUndoMostEntries + 1);
  EXPECT_FALSE(file.unended);

  // This byte also starts a line beyond the most allowed, yet the problem expected is the size, so
  // that check has to win over the line count.
  bytes += "x";
  file = parseUndoFile(bytes);
  EXPECT_EQ(file.problem, text::kUndoFileTooLarge);
  EXPECT_TRUE(file.lines.empty());
}

}  // namespace
}  // namespace quorbix::test
