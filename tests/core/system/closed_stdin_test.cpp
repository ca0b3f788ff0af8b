// SPDX-License-Identifier: GPL-3.0-or-later
// A program started with its standard input closed: the first file it opens gets descriptor
// 0, which is a file like any other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "corefixture.h"
#include "inchild.h"

namespace quorbix::test {
namespace {

// Tries the file operations of PosixFileOps in a child process that has closed descriptor 0. POSIX
// gives an open the lowest free descriptor, so code that took 0 for "no file" would fail here.
// Each row works in a fresh temporary directory and returns what it read or wrote as one string,
// which the parent compares with the text expected.
TEST(ClosedStandardInput, FirstFileOpenedIsUsedAsAnyOther) {
  const struct {
    const char* name;
    std::function<std::string(PosixFileOps&, const std::string&)> use;
    std::string said;
  } rows[] = {
      {"a working file written",
       [](PosixFileOps& files, const std::string& dir) {
         auto out = files.openWrite(dir + "/renlist");
         out->writeLine("a > b");
         out->close();
         return readFile(dir + "/renlist");
       },
       "a > b\r\n"},
      {"a working file read",
       [](PosixFileOps& files, const std::string& dir) {
         writeFile(dir + "/oldname", "a\r\nb\r\n");
         auto in = files.openRead(dir + "/oldname");
         std::string line, lines;
         while (in->next(line)) lines += line + ";";
         return lines;
       },
       "a;b;"},
      {"the undo journal",
       [](PosixFileOps& files, const std::string& dir) {
         auto journal = files.openJournal(dir + "/undolist");
         // The journal is still open when the file is read back, so the line has to be in the file
         // once append returns. The leading 0 in the expected text is its result for success.
         const int e = journal->append("b > a");
         return std::to_string(e) + " " + readFile(dir + "/undolist");
       },
       "0 b > a\r\n"},
      {"a line appended",
       [](PosixFileOps& files, const std::string& dir) {
         const int e = files.appendLine(dir + "/unnameable", "x > y");
         return std::to_string(e) + " " + readFile(dir + "/unnameable");
       },
       "0 x > y\r\n"},
      {"a chosen file read",
       [](PosixFileOps& files, const std::string& dir) {
         writeFile(dir + "/chosen.und", "/dir/\r\n");
         return files.readChosenFile(dir + "/chosen.und", 100);
       },
       "/dir/\r\n"},
      {"a whole file saved",
       [](PosixFileOps& files, const std::string& dir) {
         files.writeWholeFile(dir + "/saved.und", {"/dir/", "b > a"});
         return readFile(dir + "/saved.und");
       },
       "/dir/\r\nb > a\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string said = inChild(dir.path(), [&]() -> std::string {
      // Closed inside the child, so the test program keeps its own standard input for the later
      // rows. A failure returns a text no row expects.
      if (::close(STDIN_FILENO) != 0) return "standard input not closed";
      // Made after the close, so that anything it opens meets the free descriptor too.
      PosixFileOps files;
      try {
        return row.use(files, dir.path());
      } catch (const FileError& e) {
        // Turned into text so that the failed comparison shows the reason.
        return std::string("FileError: ") + e.what();
      }
    });
    EXPECT_EQ(said, row.said);
  }
}

}  // namespace
}  // namespace quorbix::test
