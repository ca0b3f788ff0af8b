// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the working files' line form, through the reader and writer the
// program uses.
#include "system/linereader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "corefixture.h"
#include "rules/fileerror.h"

namespace quorbix {
namespace {

using Lines = std::vector<std::string>;
using test::splitLines;

struct Row {
  const char* name;
  std::string bytes;
  Lines lines;
};

// The lines a reader hands out, each copied before the next call.
Lines readAll(LineReader& reader) {
  Lines lines;
  std::string_view line;
  while (reader.nextView(line)) lines.emplace_back(line);
  std::string_view after = "not touched";
  EXPECT_FALSE(reader.nextView(after)) << "a line after the end";
  EXPECT_TRUE(after.empty());
  return lines;
}

Lines readFileInChunks(const std::string& path, std::size_t chunk) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  PosixLineReader reader(fd, path, chunk);
  return readAll(reader);
}

const Row kRules[] = {
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"lone cr ends a line", "a\rb\r", {"a", "b"}},
    {"last line without line end", "a\r\nb", {"a", "b"}},
    {"empty file has no lines", "", {}},
    {"blank lines are lines", "\r\n\r\nx\r\n", {"", "", "x"}},
    {"cr cr lf is an empty line", "a\r\r\nb", {"a", "", "b"}},
    {"lone lf ends a line", "a\nb\n", {"a", "b"}},
    {"lf cr is two line ends", "a\n\rb", {"a", "", "b"}},
    {"lf after crlf is a line end", "a\r\n\nb", {"a", "", "b"}},
    {"a lone line end", "\n", {""}},
    {"cr last", "ab\r", {"ab"}},
    {"bytes kept", std::string("\xff\xfe name\r\n"), {"\xff\xfe name"}},
    {"nul kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    {"longer lines",
     "first line\r\nsecond, longer line\r\n\r\nlast",
     {"first line", "second, longer line", "", "last"}},
};

// Every chunk size from one byte to more than the whole file: a CR at the end of one chunk
// and its LF at the start of the next still make one line end, and a line runs on over as
// many chunks as it takes.
TEST(LineForm, ReadingRulesHoldForAnyChunkSize) {
  test::TempDir dir;
  for (const auto& row : kRules) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(splitLines(row.bytes), row.lines);
    test::writeFile(dir / "f", row.bytes);
    for (std::size_t chunk = 1; chunk <= row.bytes.size() + 1; ++chunk) {
      SCOPED_TRACE("chunk " + std::to_string(chunk));
      EXPECT_EQ(readFileInChunks(dir / "f", chunk), row.lines);
    }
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
    const std::string edge((std::size_t{1} << bits) - 1, 'x');
    rows.push_back({"cr lf split by a chunk", edge + "\r\nnext\r\n", {edge, "next"}});
    rows.push_back({"cr at a chunk end, no lf", edge + "\rnext", {edge, "next"}});
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.bytes.size()));
    test::writeFile(dir / "f", row.bytes);
    auto in = files.openRead("f");
    Lines lines;
    std::string line = "left over from before";
    while (in->next(line)) lines.push_back(line);
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(lines, splitLines(row.bytes));
  }
}

// A batch's working file: many short lines over several chunks, a line end split by every
// chunk edge the sweep meets, each line handed out in place or gathered.
TEST(LineForm, ManyLinesOverSmallChunks) {
  test::TempDir dir;
  Lines lines;
  std::string bytes;
  for (int i = 0; i < 2000; ++i) {
    lines.push_back("IMG_" + std::to_string(i) + ".jpg > holiday" + std::to_string(i) + ".jpg");
    bytes += lines.back() + (i % 7 == 0 ? "\n" : "\r\n");
  }
  test::writeFile(dir / "renlist", bytes);
  for (std::size_t chunk : {1, 2, 3, 7, 16, 61, 64, 4096, 65536}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    EXPECT_EQ(readFileInChunks(dir / "renlist", chunk), lines);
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
    const std::string_view pieces[] = {"a.txt", " > ", "", "b", big};
    out->writeLinePieces(pieces);
    out->writeLinePieces({});
    out->close();
  }
  EXPECT_EQ(test::readFile(dir / "w"),
            "first\r\n" + big + "\r\n\r\n" + "a.txt > b" + big + "\r\n\r\n");
  auto in = files.openRead("w");
  Lines lines;
  std::string line;
  while (in->next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"first", big, "", "a.txt > b" + big, ""}));
}

// Far more than one write chunk of lines: every line reaches the file once and in order.
TEST(LineForm, WriterKeepsEveryLineOverManyChunks) {
  test::TempDir dir;
  PosixFileOps files;
  std::string expected;
  {
    auto out = files.openWrite("newname");
    for (int i = 0; i < 100000; ++i) {
      std::string name = "renamed-picture-" + std::to_string(i) + ".jpeg";
      if (i % 2 == 0) {
        out->writeLine(name);
      } else {
        const std::string number = std::to_string(i);
        const std::string_view pieces[] = {"renamed-picture-", number, ".jpeg"};
        out->writeLinePieces(pieces);
      }
      expected += name + "\r\n";
    }
    out->close();
  }
  ASSERT_GT(expected.size(), 4 * kFileChunk);
  // Compared by hand: a printed difference of a hundred thousand lines would be no help.
  const std::string written = test::readFile(dir / "newname");
  EXPECT_EQ(written.size(), expected.size());
  auto [at, _] = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
  EXPECT_TRUE(at == written.end() && written.size() == expected.size())
      << "first difference at byte " << (at - written.begin()) << " of " << expected.size();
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
  // A directory opens, but the first read fails.
  ASSERT_EQ(::mkdir((dir / "renlist").c_str(), 0755), 0);
  auto in = files.openRead("renlist");
  std::string line;
  try {
    in->next(line);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir / "renlist");
    EXPECT_EQ(e.reason(), "Is a directory");
  }
}

// While it lives, files cannot grow past `bytes` and a write past that fails with EFBIG
// instead of ending the process. Held only around the call under test: the test's own
// output may go to a file.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit before_{};
  bool ok_ = false;
  sighandler_t oldHandler_;
};

// A file that holds `bytes` and refuses to be cut shorter, reached by a path as appendLine
// and openJournal take it. Kept in memory: nothing outside the test's directory is touched.
class UnshrinkableFile {
 public:
  explicit UnshrinkableFile(const std::string& bytes)
      : fd_(::memfd_create("unnameable", MFD_ALLOW_SEALING | MFD_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << std::strerror(errno);
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK), 0) << std::strerror(errno);
  }
  ~UnshrinkableFile() { ::close(fd_); }
  UnshrinkableFile(const UnshrinkableFile&) = delete;
  UnshrinkableFile& operator=(const UnshrinkableFile&) = delete;
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

// A line that does not fit is cut off again, so the file keeps whole lines, and the write's
// failure is the one reported. Where the cut-back fails as well, the file holds a piece of a
// line and that failure is reported instead.
TEST(LineForm, FailedAppendLeavesWholeLinesOrSaysWhyNot) {
  test::TempDir dir;
  PosixFileOps files;
  const std::string before = "a.txt > b.txt\r\n";
  const std::string line = "c.txt > d.txt";
  const rlim_t limit = before.size() + 4;  // the line begins, then the file is full
  const std::string piece = before + line.substr(0, 4);

  {
    SCOPED_TRACE("unnameable, cut back");
    test::writeFile(dir / "unnameable", before);
    int e;
    {
      FileSizeLimit full(limit);
      ASSERT_TRUE(full.ok());
      e = files.appendLine("unnameable", line);
    }
    EXPECT_EQ(e, EFBIG) << std::strerror(e);
    EXPECT_EQ(test::readFile(dir / "unnameable"), before);
  }
  {
    SCOPED_TRACE("unnameable, the cut-back refused");
    UnshrinkableFile file(before);
    int e;
    {
      FileSizeLimit full(limit);
      ASSERT_TRUE(full.ok());
      e = files.appendLine(file.path(), line);
    }
    EXPECT_EQ(e, EPERM) << std::strerror(e);
    EXPECT_EQ(test::readFile(file.path()), piece);
  }
  {
    SCOPED_TRACE("undo journal, cut back");
    auto journal = files.openJournal("undolist");
    ASSERT_EQ(journal->append("a.txt > b.txt"), 0);
    int e;
    {
      FileSizeLimit full(limit);
      ASSERT_TRUE(full.ok());
      e = journal->append(line);
    }
    EXPECT_EQ(e, EFBIG) << std::strerror(e);
    EXPECT_EQ(test::readFile(dir / "undolist"), before);
    ASSERT_EQ(journal->append("e > f"), 0) << "the next line follows the last whole one";
    EXPECT_EQ(test::readFile(dir / "undolist"), before + "e > f\r\n");
  }
  {
    SCOPED_TRACE("undo journal, the cut-back refused");
    UnshrinkableFile file("");
    auto journal = files.openJournal(file.path());
    ASSERT_EQ(journal->append("a.txt > b.txt"), 0);
    int e;
    {
      FileSizeLimit full(limit);
      ASSERT_TRUE(full.ok());
      e = journal->append(line);
    }
    EXPECT_EQ(e, EPERM) << std::strerror(e);
    EXPECT_EQ(test::readFile(file.path()), piece);
  }
}

}  // namespace
}  // namespace quorbix
