// SPDX-License-Identifier: GPL-3.0-or-later
// How long the confirmation window takes to open on a large batch: the core reads and sorts
// "renlist", the window fills its list, and the shown window is laid out and painted once.
// A batch of 32767 entries (the most one Rename command makes) is set against one of 4096.
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "batch/foresight.h"
#include "forms/mainform.h"
#include "forms/shownamesform.h"
#include "frmShownames.h"
#include "rules/names.h"
#include "session.h"
#include "system/posixfileops.h"
#include "windowmaker.h"

using quorbix::ui::frmShownames;

namespace {

// A plain owner window for the real confirmation window, and the core with the recording fakes
// of the main window's controls and of the dialogs, in a fresh temporary directory.
struct BenchMain {
  QWidget owner;
  quorbix::ui::WindowMaker windows{&owner};
  quorbix::test::Session session{{.factory = &windows, .tag = "bench-confirm"}};
  quorbix::MainForm& core = session.core;
  frmShownames* window() const { return windows.shownames(); }
};

// A "renlist" of `count` lines in shuffled order with mixed letter case, so the load has real
// sorting to do.
void writeRenlist(int count) {
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  std::mt19937 shuffle(20240601u);
  std::shuffle(order.begin(), order.end(), shuffle);
  QByteArray bytes;
  bytes.reserve(count * 48);
  for (int i : order) {
    bytes += (i % 2 ? "Holiday_" : "holiday_") + QByteArray::number(i).rightJustified(5, '0') +
             ".JPG > Summer 2024 #" + QByteArray::number(i) + ".jpg\r\n";
  }
  QFile file(QStringLiteral("renlist"));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write renlist\n");
    std::exit(1);
  }
}

double medianSeconds(BenchMain& owner, quorbix::MainForm& core, int count, int runs) {
  writeRenlist(count);
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    core.showrenlist();
    QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    if (owner.window() == nullptr || !owner.window()->isVisible()) {
      std::fprintf(stderr, "the confirmation window did not open\n");
      std::exit(1);
    }
    seconds.push_back(std::chrono::duration<double>(end - start).count());
    core.forms().unloadShownames();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// The window's own share: filling the list of an open window with entries already sorted.
double medianFillSeconds(BenchMain& owner, quorbix::MainForm& core, int count, int runs) {
  writeRenlist(count);
  core.showrenlist();
  std::vector<std::string> entries;
  for (int i = 0; i < owner.window()->entryCount(); ++i)
    entries.push_back(owner.window()->entryText(i));
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    auto copy = entries;
    const auto start = std::chrono::steady_clock::now();
    owner.window()->showEntries(std::move(copy));
    QCoreApplication::processEvents();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  core.forms().unloadShownames();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// The batch directory holds every old name of a batch of `count`, and one entry in a
// hundred meets a file already there, as a real batch might.
void fillBatchDir(const std::string& dir, int count) {
  writeRenlist(count);
  quorbix::PosixFileOps files;
  auto renlist = files.openRead("renlist");
  std::string line;
  for (int i = 0; renlist->next(line); ++i) {
    const auto pair = quorbix::splitline(line);
    QFile(QString::fromStdString(dir + std::string(pair->oldName))).open(QIODevice::WriteOnly);
    if (i % 100 == 0) {
      QFile(QString::fromStdString(dir + std::string(pair->newName))).open(QIODevice::WriteOnly);
    }
  }
}

// Listing "renlist" in an open window with and without the marks of the failures foreseen:
// the lines read, the batch replayed against a snapshot of its directory (marked only), the
// entries sorted and the list filled.
std::pair<double, double> medianMarkedAndUnmarked(BenchMain& owner, quorbix::MainForm& core,
                                                  int count, int runs) {
  writeRenlist(count);
  const std::string dir = core.state().path;
  quorbix::PosixFileOps files;
  core.showrenlist();
  auto listOnce = [&](bool marked) {
    const auto start = std::chrono::steady_clock::now();
    quorbix::BatchPlan plan{dir, quorbix::BatchKind::kOrdinary, {}, {}, {}};
    auto renlist = files.openRead("renlist");
    std::string line;
    while (renlist->next(line)) plan.lines.push_back(line);
    quorbix::listConfirmation(*owner.window(), plan, marked);
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> marked, unmarked;
  for (int run = 0; run < runs; ++run) {
    unmarked.push_back(listOnce(false));
    marked.push_back(listOnce(true));
  }
  core.forms().unloadShownames();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::sort(marked.begin(), marked.end());
  std::sort(unmarked.begin(), unmarked.end());
  return {marked[marked.size() / 2], unmarked[unmarked.size() / 2]};
}

// Which of the marks the load computes in `dir`, on stderr: the figures hold for these. The
// flags of each old name are read only where the file system keeps them, the owners only in
// a sticky folder of someone else's.
void describeMarks(const std::string& dir) {
  struct statx st {};
  const bool flags = ::statx(AT_FDCWD, dir.c_str(), AT_SYMLINK_NOFOLLOW, 0, &st) == 0 &&
                     (st.stx_attributes_mask & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
  const quorbix::DirSnapshot snap = quorbix::takeSnapshot(dir, {});
  std::fprintf(stderr,
               "marks measured in %s: immutable and append-only files (%s), someone else's "
               "files in a sticky folder (%s), letter case (%s), name length (%s)\n",
               dir.c_str(), flags ? "one statx per old name" : "not kept by this file system",
               snap.ownFilesOnly ? "one statx per old name" : "not a sticky folder of another's",
               snap.ignoresCase ? "ignored, folded" : "told apart, byte for byte",
               snap.utf16Max > 0 ? "UTF-16 units" : "bytes");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BenchMain owner;
  quorbix::MainForm& core = owner.core;
  core.state().selected = 32767;
  // A batch directory of its own, holding the old names.
  const std::string batch = owner.session.home / "batch";
  if (::mkdir(batch.c_str(), 0755) != 0) {
    std::fprintf(stderr, "cannot make %s\n", batch.c_str());
    return 1;
  }
  owner.session.setBatchDir(batch);
  fillBatchDir(core.state().path, 32767);
  owner.owner.resize(640, 480);
  owner.owner.show();
  describeMarks(core.state().path);

  // A first opening warms up fonts and styles so that neither size pays for them.
  medianSeconds(owner, core, 16, 1);
  const int runs = 7;
  const double small = medianSeconds(owner, core, 4096, runs);
  const double large = medianSeconds(owner, core, 32767, runs);
  const double fill = medianFillSeconds(owner, core, 32767, runs);
  const auto [marked, unmarked] = medianMarkedAndUnmarked(owner, core, 32767, runs);

  std::printf("confirm_load_4096_seconds: %.4f\n", small);
  std::printf("confirm_load_32767_seconds: %.4f\n", large);
  std::printf("confirm_load_32767_vs_4096: %.2f\n", large / small);
  std::printf("confirm_fill_32767_seconds: %.4f\n", fill);
  std::printf("confirm_list_marked_32767_seconds: %.4f\n", marked);
  std::printf("confirm_list_unmarked_32767_seconds: %.4f\n", unmarked);
  std::printf("confirm_load_marked_32767_vs_unmarked: %.2f\n", marked / unmarked);
  return 0;
}
