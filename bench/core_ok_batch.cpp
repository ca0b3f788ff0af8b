// SPDX-License-Identifier: GPL-3.0-or-later
// The OK command of the confirmation window over a batch of 32767 renames "fNNNNN > gNNNNN",
// and the undo of that batch, each against a bare loop of renameat2(RENAME_NOREPLACE) over
// the same names in a directory on the same file system. The timed batch is the unit OK runs,
// with its undo history written ahead beside the journal. Every timed run starts on fresh files
// with the file system synced; making the files is outside the timing. Figures are the median of
// the OK runs over the median of the bare runs.
//
// Peak memory: a forked child per size makes its files, runs one OK batch and reports its
// peak resident size. The children are forked before this process has grown, so both start
// from the same small image, and their setup keeps no per-file state.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch/batch.h"
#include "batchrun.h"
#include "bench_support.h"
#include "forms/mainform.h"
#include "forms/shownamesform.h"
#include "system/posixfileops.h"

namespace {

using namespace quorbix;
using namespace quorbix::bench;

constexpr long kFiles = 32767;
constexpr int kRuns = 5;

// One journal line "gNNNNN > fNNNNN" with its CR LF per rename.
constexpr long kUndoLineBytes = 17;

void expectJournal(const std::string& undolist, long count) {
  if (fileSize(undolist) != count * kUndoLineBytes) fail("\"undolist\" does not hold every rename");
}

void expectClean(const BatchOutcome& outcome, const char* what) {
  if (outcome.done != kFiles || outcome.failed != 0) fail(std::string(what) + " failed renames");
  if (outcome.historyFile.empty() || !outcome.historyProblem.empty()) {
    fail(std::string(what) + " is not in the history: " + outcome.historyProblem);
  }
}

// Runs one OK batch of `count` files in a fresh child and returns its peak resident size in KiB.
// With `loadOnly` the child only loads the confirmation window on the same "renlist" (no
// files, no OK): the share of the peak that the window's list takes, shown on stderr.
long childPeakKib(long count, bool loadOnly = false) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) fail(errnoText("Creating", "a pipe", errno));
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) fail(errnoText("Forking", "the memory child", errno));
  if (pid == 0) {
    ::close(pipefd[0]);
    long peak = 0;
    {
      Session session({.tag = "bench-okmem"});
      // The core's share alone, as the real list is the window's.
      session.windows.keepEntries = false;
      const std::string batch = session.home / "batch";
      if (!loadOnly) makeBatchDir(batch, 'f', count, false);
      writeBatchList("renlist", 'f', 'g', count);
      session.setBatchDir(batch);
      if (loadOnly) {
        session.core.forms().frmShownames();
      } else {
        session.pressOk();
        expectQuiet(session.windows, "the OK batch in the memory child");
        expectJournal("undolist", count);
      }
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      peak = usage.ru_maxrss;
    }
    if (::write(pipefd[1], &peak, sizeof peak) != sizeof peak) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(pipefd[1]);
  long peak = 0;
  ssize_t got = ::read(pipefd[0], &peak, sizeof peak);
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got != sizeof peak || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("the memory child for " + std::to_string(count) + " files failed");
  }
  return peak;
}

struct Times {
  std::vector<double> ok, undo;
};

void coreRun(const Dir& home, Times& times) {
  const std::string batch = home / "core";
  makeBatchDir(batch, 'f', kFiles, false);
  writeBatchList(home / "renlist", 'f', 'g', kFiles);
  PosixFileOps files;
  // The batch as OK runs it, with its undo history beside the journal. Its plan is made when
  // the confirmation window loads, outside the timing, as it is outside OK.
  const BatchPlaces places{home.path(), home / "history"};
  BatchPlan plan = test::planOfRenlist(files, batch);

  settle(batch);
  BatchOutcome outcome;
  times.ok.push_back(seconds([&] { outcome = runBatch(files, plan, places); }));
  expectClean(outcome, "the OK batch");
  expectJournal(home / "undolist", kFiles);

  // What UNDO does before its confirmation window: the journal becomes the batch.
  std::filesystem::rename(home / "undolist", home / "renlist");
  plan = test::planOfRenlist(files, batch, BatchKind::kUndo);
  settle(batch);
  times.undo.push_back(seconds([&] { outcome = runBatch(files, plan, places); }));
  expectClean(outcome, "the undo batch");
  expectJournal(home / "undolist", kFiles);
  removeTree(batch);
}

void bareRun(const Dir& home, const std::vector<BatchName>& f, const std::vector<BatchName>& g,
             Times& times) {
  const std::string batch = home / "bare";
  makeBatchDir(batch, 'f', kFiles, false);
  int dirfd = openDir(batch);
  settle(batch);
  times.ok.push_back(seconds([&] { bareRenames(dirfd, f, g); }));
  settle(batch);
  times.undo.push_back(seconds([&] { bareRenames(dirfd, g, f); }));
  ::close(dirfd);
  removeTree(batch);
}

int run() {
  // First, while this process is still small.
  const long peakSmall = childPeakKib(1000);
  const long peakLarge = childPeakKib(kFiles);
  const long loadSmall = childPeakKib(1000, true);
  const long loadLarge = childPeakKib(kFiles, true);

  TempDir home("bench-ok");
  const std::vector<BatchName> f = batchNames('f', kFiles);
  const std::vector<BatchName> g = batchNames('g', kFiles);

  Times core, bare;
  for (int r = 0; r < kRuns; ++r) {
    if (r % 2 == 1) bareRun(home, f, g, bare);
    coreRun(home, core);
    if (r % 2 == 0) bareRun(home, f, g, bare);
  }

  std::fprintf(stderr, "core_ok_batch (%ld renames, %s):\n", kFiles,
               std::filesystem::temp_directory_path().c_str());
  reportSpread("OK batch", core.ok);
  reportSpread("bare renameat2", bare.ok);
  reportSpread("undo batch", core.undo);
  reportSpread("bare renameat2 back", bare.undo);
  std::fprintf(stderr, "  peak resident size: %ld KiB for 1000, %ld KiB for %ld\n", peakSmall,
               peakLarge, kFiles);
  std::fprintf(stderr, "  of it the window's load alone: %ld KiB for 1000, %ld KiB for %ld\n",
               loadSmall, loadLarge, kFiles);
  std::printf("ok_batch_32767_vs_renameat2: %.2f\n", median(core.ok) / median(bare.ok));
  std::printf("undo_batch_32767_vs_renameat2: %.2f\n", median(core.undo) / median(bare.undo));
  std::printf("ok_batch_peak_mem_32767_vs_1000: %.2f\n",
              static_cast<double>(peakLarge) / static_cast<double>(peakSmall));
  return 0;
}

}  // namespace

int main(int, char** argv) { return benchMain(argv[0], run); }
