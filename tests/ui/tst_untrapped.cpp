// SPDX-License-Identifier: GPL-3.0-or-later
// A failure nobody foresaw, as the guard around every core call shows it before the program
// ends: the message box names what the window was doing and, for a failed file operation, the
// operation, the file and the reason; the program then ends with status 1. The guard ends its
// process, so each case runs in a child, this program started again with the case's name.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "guarded.h"
#include "rules/fileerror.h"

namespace {

constexpr const char* kChild = "--untrapped-child";

// Throws what the case names, from inside the guard, and prints the box that it shows.
int runChild(int argc, char** argv, const char* kind) {
  QApplication app(argc, argv);
  QWidget window;
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) std::_Exit(3);
    std::printf("%s\n%s", qPrintable(box->windowTitle()), qPrintable(box->text()));
    std::fflush(stdout);
    box->button(QMessageBox::Ok)->click();
  });
  quorbix::ui::guarded(&window, "Renaming the files", [kind] {
    if (std::strcmp(kind, "file") == 0) {
      throw quorbix::FileError("Writing the undo journal",
                               "/home/me/.local/state/quorbix/1/undolist",
                               std::string_view("No space left on device"));
    }
    if (std::strcmp(kind, "exception") == 0) throw std::runtime_error("a broken promise");
    throw 42;
  });
  return 0;  // the guard let the procedure end: no failure was shown
}

}  // namespace

class TestUntrapped : public QObject {
  Q_OBJECT

 private slots:
  void failureIsNamedAndEndsTheProgram_data();
  void failureIsNamedAndEndsTheProgram();
};

void TestUntrapped::failureIsNamedAndEndsTheProgram_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("shown");
  QTest::newRow("a file operation") << "file"
                                    << "QUORBIX\nRenaming the files: Writing the undo journal "
                                       "failed.\nFile: /home/me/.local/state/quorbix/1/undolist\n"
                                       "Reason: No space left on device";
  QTest::newRow("another exception")
      << "exception"
      << "QUORBIX\nRenaming the files failed unexpectedly.\nReason: a broken promise";
  QTest::newRow("anything else") << "other"
                                 << "QUORBIX\nRenaming the files failed unexpectedly.";
}

void TestUntrapped::failureIsNamedAndEndsTheProgram() {
  QFETCH(QString, kind);
  QFETCH(QString, shown);
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChild), kind});
  QVERIFY(child.waitForFinished(60000));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), shown);
  QCOMPARE(child.exitCode(), 1);
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kChild) == 0) return runChild(argc, argv, argv[2]);
  QApplication app(argc, argv);
  TestUntrapped test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_untrapped.moc"
