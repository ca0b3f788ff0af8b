// Reading the working files' line form.
#include "linesplitter.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "fileerror.h"

namespace quorbix {
namespace {

using Lines = std::vector<std::string>;

// Checks that the in-memory splitters and the file reader cut the same bytes into the same lines.
// Each row pairs raw bytes with the lines they must give. One test runs rows through splitLines
// and LineSplitter, another writes rows to disk and reads them through PosixFileOps, and `name`
// serves only the failure trace.
struct Row {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST(LineForm, ReadingRules) {
  const Row rows[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr ends a line", "a\rb\r", {"a", "b"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"empty file has no lines", "", {}},
      {"blank lines are lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"cr cr lf is an empty line", "a\r\r\nb", {"a", "", "b"}},
      {"lone lf ends a line", "a\nb\n", {"a", "b"}},
      {"bytes kept", std::string("\xff\xfe name\r\n"), {"\xff\xfe name"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(splitLines(row.bytes), row.lines);
    // Fed one byte at a time, a CR at the end of one chunk and its LF in the next still make
    // one line end.
    LineSplitter splitter;
    Lines lines;
    // The view points at the loop's own `c`, which is gone after each pass, so the splitter has to
    // keep bytes of an open line itself.
    for (char c : row.bytes) splitter.feed(std::string_view(&c, 1), lines);
    // A last line without a line end can only come out here: for "a\r\nb" the feeds cannot know
    // that "b" is complete. After "a\r\nb\r\n" it must add no empty line.
    splitter.finish(lines);
    EXPECT_EQ(lines, row.lines);
  }
}

TEST(LineForm, FileReaderFollowsTheSameRulesAcrossChunks) {
  test::TempDir dir;
  PosixFileOps files;
  std::vector<Row> rows = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr", "a\rb", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"empty", "", {}},
      {"blank lines", "\r\n\r\r\n", {"", "", ""}},
      {"line across chunks", std::string(600000, 'y') + "\r\n", {std::string(600000, 'y')}},
  };
  // A CR as the last byte of a read chunk, for any power-of-two chunk the reader may use.
  for (int bits = 12; bits <= 20; ++bits) {
    // With 12 bits the edge is 4095 bytes, so the CR is byte 4096, the last of a 4096-byte chunk,
    // and the LF opens the next.
    const std::string edge((std::size_t{1} << bits) - 1, 'x');
    rows.push_back({"cr lf split by a chunk", edge + "\r\nnext\r\n", {edge, "next"}});
    rows.push_back({"cr at a chunk end, no lf", edge + "\rnext", {edge, "next"}});
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.bytes.size()));
    test::writeFile(dir / "f", row.bytes);
    auto in = files.openRead("f");
    Lines lines;
    // The reader must replace this text, not append to it.
    std::string line = "left over from before";
    while (in->next(line)) lines.push_back(line);
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(lines, splitLines(row.bytes));
  }
}

TEST(LineForm, FileReaderAndWriterRoundTrip) {
  test::TempDir dir;
  PosixFileOps files;
  std::string big(600000, 'x');  // longer than one read chunk
  {
    auto out = files.openWrite("w");
    out->writeLine("first");
    out->writeLine(big);
    out->writeLine("");
    out->close();
  }
  // The writer ends every line with CR LF, the empty one too, hence the two line ends at the
  // close.
  EXPECT_EQ(test::readFile(dir / "w"), "first\r\n" + big + "\r\n\r\n");
  auto in = files.openRead("w");
  Lines lines;
  std::string line;
  while (in->next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"first", big, ""}));
}

TEST(LineForm, UnreadableFileNamesFileAndDirectory) {
  test::TempDir dir;
  PosixFileOps files;
  try {
    files.openRead("renlist");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir / "renlist");
    EXPECT_EQ(e.reason(), "No such file or directory");
  }
}

}  // namespace
}  // namespace quorbix
