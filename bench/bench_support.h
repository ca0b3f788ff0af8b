// SPDX-License-Identifier: GPL-3.0-or-later
// What the core benchmarks share: their main, the check that a batch stayed quiet, timing with
// medians, and quick making of batch files. Figures go to stdout as "name: value" lines;
// everything else goes to stderr. The core runs as a session of the test support, in a fresh
// temporary directory of its own.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes.h"
#include "session.h"
#include "testfiles.h"

namespace quorbix::bench {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

// The main of a benchmark, `program` its argv[0]: `body` runs, and an exception it throws
// stops the benchmark with a message.
inline int benchMain(const char* program, int (*body)()) {
  try {
    return body();
  } catch (const std::exception& e) {
    const std::string name = std::filesystem::path(program).filename().string();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return 1;
  }
}

inline std::string errnoText(const std::string& what, const std::string& path, int e) {
  return what + " " + path + ": " + std::strerror(e);
}

// The recording fakes of the three windows and the dialogs: message boxes answer OK or Yes.
// The benchmarks set keepEntries to false: the confirmation list is the window's memory, not
// the core's.
using test::Dir;
using test::FakeWindows;
using test::Session;
using test::TempDir;

// Stops the benchmark when the core reported anything: every batch here must succeed.
inline void expectQuiet(const FakeWindows& windows, const char* during) {
  if (!windows.boxes.empty()) {
    fail(std::string(during) + ": message box \"" + windows.boxes.back().prompt + "\"");
  }
  if (windows.unnameShown) fail(std::string(during) + ": some renames failed");
}

template <class F>
double seconds(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "label: median (min .. max) ms over n runs" on stderr, for the spread behind a figure.
inline void reportSpread(const char* label, const std::vector<double>& v) {
  auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  std::fprintf(stderr, "  %-28s median %8.2f ms (%.2f .. %.2f) over %zu runs\n", label,
               median(v) * 1e3, *lo * 1e3, *hi * 1e3, v.size());
}

// Batch file names: a letter and five digits, "f00001" to "f32767".
struct BatchName {
  char text[16];
  BatchName(char letter, long i) { std::snprintf(text, sizeof text, "%c%05ld", letter, i); }
};

inline int openDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(errnoText("Opening", dir, errno));
  return fd;
}

// `count` empty files in `dir`, named by `format` (one %d) from a scrambled order of 0 to
// count - 1, so a directory listing is not sorted already; false when one cannot be made.
inline bool makeEmptyFiles(const std::string& dir, int count, const char* format) {
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, format, static_cast<int>((i * 7919L) % count));
    const int fd =
        ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

// Creates `dir` holding the files letter+00001 to letter+count. With `withContent` each file
// holds its own name and a line feed, so a mix-up of names shows in the contents.
inline void makeBatchDir(const std::string& dir, char letter, long count, bool withContent) {
  if (::mkdir(dir.c_str(), 0755) != 0) fail(errnoText("Creating", dir, errno));
  int dirfd = openDir(dir);
  for (long i = 1; i <= count; ++i) {
    BatchName name(letter, i);
    int fd = ::openat(dirfd, name.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(errnoText("Creating", dir + "/" + name.text, errno));
    if (withContent) {
      std::string bytes = std::string(name.text) + "\n";
      if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        fail(errnoText("Writing", dir + "/" + name.text, errno));
      }
    }
    ::close(fd);
  }
  ::close(dirfd);
}

// Writes a working file of `count` lines "fNNNNN > gNNNNN" (letters as given), CR LF each.
inline void writeBatchList(const std::string& path, char from, char to, long count) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) fail(errnoText("Creating", path, errno));
  for (long i = 1; i <= count; ++i) {
    std::fprintf(out, "%c%05ld > %c%05ld\r\n", from, i, to, i);
  }
  if (std::fclose(out) != 0) fail(errnoText("Writing", path, errno));
}

// Puts everything written so far on the disk, so that a timed batch does not pay for the
// setup's metadata when it syncs its own journal.
inline void settle(const std::string& dir) {
  int fd = openDir(dir);
  if (::syncfs(fd) != 0) fail(errnoText("Syncing the file system of", dir, errno));
  ::close(fd);
}

inline long fileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) fail(errnoText("Reading the size of", path, errno));
  return static_cast<long>(st.st_size);
}

inline void removeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) fail("Removing " + path + ": " + ec.message());
}

// The bare baseline: renameat2 with RENAME_NOREPLACE over letter+00001 to letter+count.
inline void bareRenames(int dirfd, const std::vector<BatchName>& from,
                        const std::vector<BatchName>& to) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (::syscall(SYS_renameat2, dirfd, from[i].text, dirfd, to[i].text, RENAME_NOREPLACE) != 0) {
      fail(errnoText("Renaming", from[i].text, errno));
    }
  }
}

inline std::vector<BatchName> batchNames(char letter, long count) {
  std::vector<BatchName> names;
  names.reserve(static_cast<std::size_t>(count));
  for (long i = 1; i <= count; ++i) names.emplace_back(letter, i);
  return names;
}

}  // namespace quorbix::bench
