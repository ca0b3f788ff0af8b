// SPDX-License-Identifier: GPL-3.0-or-later
// What a user waits for after pressing Rename on the largest batch: a real frmMain on a
// directory of 32767 files, all selected in File1, a template typed in txtName; the timing
// runs from the click on cmdRename until frmShownames is shown, laid out and painted with
// its 32767 entries. The working files, the new names, the sorted list and the window are
// all inside it; making the files and closing the window between runs are not.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "frmMain.h"

using quorbix::ui::frmMain;
using quorbix::ui::frmShownames;

namespace {

constexpr int kFiles = 32767;
constexpr int kRuns = 9;

bool makeFiles(const QString& dir) {
  return quorbix::bench::makeEmptyFiles(QFile::encodeName(dir).toStdString(), kFiles,
                                        "IMG_%05d.jpg");
}

// Every batch here must reach the confirmation window: a message box on the way (an "OOPS !"
// or a failed working file) is closed at once and ends the benchmark with its text.
class MessageWatch : public QObject {
 public:
  MessageWatch() { qApp->installEventFilter(this); }
  ~MessageWatch() override { qApp->removeEventFilter(this); }
  const QString& seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box != nullptr && event->type() == QEvent::Show) {
      seen_ = box->windowTitle() + ": " + box->text();
      QMetaObject::invokeMethod(
          box, [box] { box->done(0); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QString seen_;
};

QWidget* shownConfirmation(frmMain& main) {
  for (QWidget* w : main.findChildren<QWidget*>(QStringLiteral("frmShownames"))) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "bench_ui_rename_to_confirmation: %s\n", qPrintable(what));
  std::exit(1);
}

// One Rename command, timed; then CANCEL closes the window, untimed.
double renameSeconds(frmMain& main, QPushButton* cmdRename, const MessageWatch& watch) {
  QElapsedTimer timer;
  timer.start();
  QTest::mouseClick(cmdRename, Qt::LeftButton);
  QCoreApplication::processEvents();
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

  if (!watch.seen().isEmpty()) fail("a message box came up: " + watch.seen());
  QWidget* confirmation = shownConfirmation(main);
  if (confirmation == nullptr) fail("the confirmation window did not open");
  const int listed = confirmation->findChild<QListWidget*>(QStringLiteral("List1"))->count();
  if (listed != kFiles) fail(QStringLiteral("frmShownames lists %1 entries").arg(listed));

  QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                    Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  if (shownConfirmation(main) != nullptr) fail("CANCEL left the confirmation window open");
  return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QTemporaryDir home(QDir::tempPath() + "/quorbix-bench-home-XXXXXX");
  QTemporaryDir work(QDir::tempPath() + "/quorbix-bench-32767-XXXXXX");
  if (!home.isValid() || !work.isValid() || !makeFiles(work.path())) {
    fail("could not make the benchmark directories under " + QDir::tempPath());
  }
  // The window keeps its working files in the start-up directory.
  QDir::setCurrent(home.path());

  frmMain main;
  main.show();
  QCoreApplication::processEvents();
  main.setDirPath(QFile::encodeName(work.path()).toStdString());
  QCoreApplication::processEvents();

  auto* files = main.findChild<QListWidget*>(QStringLiteral("File1"));
  auto* txtName = main.findChild<QLineEdit*>(QStringLiteral("txtName"));
  auto* cmdRename = main.findChild<QPushButton*>(QStringLiteral("cmdRename"));
  if (files == nullptr || txtName == nullptr || cmdRename == nullptr) {
    fail("frmMain lacks File1, txtName or cmdRename");
  }
  if (files->count() != kFiles) fail(QStringLiteral("File1 shows %1 files").arg(files->count()));
  files->selectAll();
  txtName->clear();
  QTest::keyClicks(txtName, QStringLiteral("*_#"));

  MessageWatch watch;
  renameSeconds(main, cmdRename, watch);  // warms fonts, styles and the directory caches
  std::vector<double> runs;
  for (int r = 0; r < kRuns; ++r) runs.push_back(renameSeconds(main, cmdRename, watch));

  const auto [lo, hi] = std::minmax_element(runs.begin(), runs.end());
  std::fprintf(stderr, "ui_rename_to_confirmation (%d files): median %.2f ms (%.2f .. %.2f)\n",
               kFiles, quorbix::bench::median(runs) * 1e3, *lo * 1e3, *hi * 1e3);
  std::printf("rename_to_confirmation_32767_seconds: %.4f\n", quorbix::bench::median(runs));
  return 0;
}
