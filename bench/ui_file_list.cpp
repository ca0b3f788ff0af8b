// SPDX-License-Identifier: GPL-3.0-or-later
// How the main window's file list scales: the time to move a real frmMain to a directory of
// 65536 files against one of 4096 (16 times as many). Reading, sorting, filling the list and
// the first layout and paint are all inside the timing; making the files is not.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "frmMain.h"

using quorbix::ui::frmMain;

namespace {

bool makeFiles(const QString& dir, int count) {
  return quorbix::bench::makeEmptyFiles(QFile::encodeName(dir).toStdString(), count,
                                        "file%06d.txt");
}

double medianMs(frmMain& main, const std::string& dir, const std::string& elsewhere, int runs,
                int expected) {
  auto* files = main.findChild<QListWidget*>(QStringLiteral("File1"));
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    main.setDirPath(elsewhere);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    main.setDirPath(dir);
    QCoreApplication::processEvents();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (files->count() != expected) {
      std::fprintf(stderr, "File1 shows %d entries, expected %d\n", files->count(), expected);
      std::exit(1);
    }
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QTemporaryDir home(QDir::tempPath() + "/quorbix-bench-home-XXXXXX");
  QTemporaryDir small(QDir::tempPath() + "/quorbix-bench-4096-XXXXXX");
  QTemporaryDir large(QDir::tempPath() + "/quorbix-bench-65536-XXXXXX");
  if (!home.isValid() || !small.isValid() || !large.isValid() || !makeFiles(small.path(), 4096) ||
      !makeFiles(large.path(), 65536)) {
    std::fprintf(stderr, "could not make the benchmark directories under %s\n",
                 qPrintable(QDir::tempPath()));
    return 1;
  }
  // The window writes its working files in the start-up directory.
  QDir::setCurrent(home.path());

  frmMain main;
  main.show();
  QCoreApplication::processEvents();

  const std::string homeDir = QFile::encodeName(home.path()).toStdString();
  const std::string smallDir = QFile::encodeName(small.path()).toStdString();
  const std::string largeDir = QFile::encodeName(large.path()).toStdString();
  medianMs(main, largeDir, homeDir, 1, 65536);  // warm the directory caches
  const double t4096 = medianMs(main, smallDir, homeDir, 7, 4096);
  const double t65536 = medianMs(main, largeDir, homeDir, 5, 65536);

  std::printf("file_list_4096_seconds: %.4f\n", t4096 / 1000.0);
  std::printf("file_list_65536_seconds: %.4f\n", t65536 / 1000.0);
  std::printf("file_list_65536_vs_4096: %.2f\n", t65536 / t4096);
  return 0;
}
