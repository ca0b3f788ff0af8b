// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Rename command over 32767 selected files (template "*_#", no extension, one
// digit), load of the confirmation window included, against plain buffered I/O of the same
// bytes in the same order: "oldname" written and read back to count, "oldname" read while
// "newname" is written, both read while "renlist" is written, and "renlist" read by the load.
// Medians of interleaved runs; the core is made and loaded outside the timing.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "forms/mainform.h"
#include "forms/shownamesform.h"

namespace {

using namespace quorbix;
using namespace quorbix::bench;

constexpr long kFiles = 32767;
constexpr int kRuns = 9;
constexpr std::size_t kChunk = 1 << 16;

std::string readAll(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(errnoText("Opening", name, errno));
  std::string bytes;
  char buf[kChunk];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// The plain side: one open file read in chunks, or written from memory in chunks.
class PlainReader {
 public:
  explicit PlainReader(const char* name) : fd_(::open(name, O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) fail(errnoText("Opening", name, errno));
  }
  ~PlainReader() { ::close(fd_); }
  // Reads the next chunk; the count of line ends seen keeps the reads honest.
  bool next() {
    ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n < 0) fail(errnoText("Reading", "a working file", errno));
    for (ssize_t i = 0; i < n; ++i) lines += buf_[i] == '\r';
    return n > 0;
  }
  long lines = 0;

 private:
  int fd_;
  char buf_[kChunk];
};

class PlainWriter {
 public:
  PlainWriter(const char* name, const std::string& bytes)
      : fd_(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)), bytes_(bytes) {
    if (fd_ < 0) fail(errnoText("Creating", name, errno));
  }
  // Writes the next chunk; false when all is written.
  bool next() {
    if (pos_ >= bytes_.size()) return false;
    std::size_t n = std::min(kChunk, bytes_.size() - pos_);
    if (::write(fd_, bytes_.data() + pos_, n) != static_cast<ssize_t>(n)) {
      fail(errnoText("Writing", "a working file", errno));
    }
    pos_ += n;
    return true;
  }
  void finish() {
    while (next()) {
    }
    if (::close(fd_) != 0) fail(errnoText("Writing", "a working file", errno));
  }

 private:
  int fd_;
  const std::string& bytes_;
  std::size_t pos_ = 0;
};

void drain(PlainReader& r) {
  while (r.next()) {
  }
}

long plainIo(const std::string& oldBytes, const std::string& newBytes,
             const std::string& renBytes) {
  {
    PlainWriter oldname("oldname", oldBytes);
    oldname.finish();
  }
  long count;
  {
    PlainReader reread("oldname");
    drain(reread);
    count = reread.lines;
  }
  {
    PlainReader oldname("oldname");
    PlainWriter newname("newname", newBytes);
    while (oldname.next() | newname.next()) {
    }
    newname.finish();
  }
  {
    PlainReader oldname("oldname");
    PlainReader newname("newname");
    PlainWriter renlist("renlist", renBytes);
    while (oldname.next() | newname.next() | renlist.next()) {
    }
    renlist.finish();
  }
  {
    PlainReader renlist("renlist");
    drain(renlist);
    count += renlist.lines;
  }
  return count;
}

// One Rename command on a fresh, loaded core in `home`, every file of `names` selected; only
// the command is timed.
double timedCommand(const Dir& home, const std::vector<std::string>& names) {
  Session session({.home = home.path()});
  FakeWindows& windows = session.windows;
  windows.keepEntries = false;  // the core's share alone, as the real list is the window's
  windows.files = names;
  windows.selected.assign(names.size(), true);
  session.setFields("*_#", "", "1");
  double t = seconds([&] { session.pressRename(); });
  expectQuiet(windows, "the Rename command");
  if (!session.core.forms().shownamesLoaded() ||
      windows.shownames->shownCount != static_cast<std::size_t>(kFiles)) {
    fail("the confirmation window does not list every file");
  }
  return t;
}

int run() {
  TempDir home("bench-rename");
  std::vector<std::string> names;
  names.reserve(kFiles);
  for (long i = 1; i <= kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%05ld.jpg", i);
    names.push_back(name);
  }

  // A first command, untimed, warms the caches and gives the plain side its exact bytes.
  timedCommand(home, names);
  const std::string oldBytes = readAll("oldname");
  const std::string newBytes = readAll("newname");
  const std::string renBytes = readAll("renlist");

  std::vector<double> command, plain;
  for (int r = 0; r < kRuns; ++r) {
    auto plainRun = [&] {
      long lines = 0;
      plain.push_back(seconds([&] { lines = plainIo(oldBytes, newBytes, renBytes); }));
      if (lines != 2 * kFiles) fail("the plain side read back the wrong number of lines");
    };
    if (r % 2 == 1) plainRun();
    command.push_back(timedCommand(home, names));
    if (r % 2 == 0) plainRun();
  }
  if (readAll("renlist") != renBytes) fail("the Rename command wrote a different \"renlist\"");

  std::fprintf(stderr, "core_rename_command (%ld files):\n", kFiles);
  reportSpread("Rename command", command);
  reportSpread("plain I/O", plain);
  std::printf("rename_command_32767_vs_plain_io: %.2f\n", median(command) / median(plain));
  return 0;
}

}  // namespace

int main(int, char** argv) { return benchMain(argv[0], run); }
