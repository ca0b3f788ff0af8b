// SPDX-License-Identifier: GPL-3.0-or-later
// Twenty rounds, in one directory and on one core, of a 32767-file batch "fNNNNN > gNNNNN"
// and its undo ("undolist" becomes "renlist", `undo` holds the Yes answer, OK again). A round
// is timed from the first OK to the end of the undo; writing "renlist" before it and syncing
// the file system are outside. Afterwards every file must have its first name and its own
// content again. The figure compares the last rounds with the first: a core or a directory
// that slows down as batches pile up shows here.
#include <dirent.h>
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
constexpr int kRounds = 20;

// The directory must hold exactly "f00001" to "f32767", each with its own name as content.
void expectStartingFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  if (names.size() != static_cast<std::size_t>(kFiles)) {
    fail("after the soak the directory holds " + std::to_string(names.size()) + " files, not " +
         std::to_string(kFiles));
  }
  int dirfd = openDir(dir);
  for (long i = 1; i <= kFiles; ++i) {
    BatchName name('f', i);
    const std::string& found = names[static_cast<std::size_t>(i - 1)];
    if (found != name.text)
      fail("after the soak \"" + found + "\" stands where \"" + name.text + "\" belongs");
    int fd = ::openat(dirfd, name.text, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(errnoText("Opening", dir + "/" + name.text, errno));
    char buf[32];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    const std::string expected = std::string(name.text) + "\n";
    if (n < 0 || std::string(buf, static_cast<std::size_t>(n)) != expected) {
      fail("after the soak \"" + std::string(name.text) + "\" holds other content");
    }
  }
  ::close(dirfd);
}

int run() {
  Session session({.tag = "bench-soak"});
  // The core's share alone, as the real list is the window's.
  session.windows.keepEntries = false;
  MainForm& core = session.core;
  const std::string batch = session.home / "batch";
  makeBatchDir(batch, 'f', kFiles, true);
  session.setBatchDir(batch);

  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    writeBatchList("renlist", 'f', 'g', kFiles);
    core.state().undo = false;
    settle(batch);
    rounds.push_back(seconds([&] {
      session.pressOk();
      std::filesystem::rename("undolist", "renlist");
      core.state().undo = true;
      session.pressOk();
    }));
    expectQuiet(session.windows, "a soak round");
  }
  expectStartingFiles(batch);

  // One round alone is noisy: the medians of the first three and of the last three rounds
  // are compared.
  const std::vector<double> first(rounds.begin(), rounds.begin() + 3);
  const std::vector<double> last(rounds.end() - 3, rounds.end());
  std::fprintf(stderr, "core_soak (%d rounds of %ld renames and their undo):\n", kRounds, kFiles);
  for (int r = 0; r < kRounds; ++r) std::fprintf(stderr, " %.0f", rounds[r] * 1e3);
  std::fprintf(stderr, " ms\n");
  reportSpread("round", rounds);
  std::printf("soak_round_last_vs_first: %.2f\n", median(last) / median(first));
  return 0;
}

}  // namespace

int main(int, char** argv) { return benchMain(argv[0], run); }
