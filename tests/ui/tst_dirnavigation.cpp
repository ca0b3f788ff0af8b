// SPDX-License-Identifier: GPL-3.0-or-later
// Moving about in the main window's directory list: the current directory stays highlighted
// wherever the list goes, and a directory on another drive keeps its place while the drive
// list follows it there.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "filelistbox.h"
#include "frmMain.h"
#include "system/mounts.h"
#include "uitest.h"

using quorbix::ui::frmMain;

namespace {

// Why this process cannot mount a file system of its own, or nothing when it can: as root, in
// a mount namespace of its own made before Qt starts any thread, so its mounts are seen by no
// other process and go with it at the latest.
std::optional<std::string> noOwnMounts = "not checked";

std::optional<std::string> privateMounts() {
  if (::geteuid() != 0) return "mounting a tmpfs needs root";
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("no private mount namespace: ") + std::strerror(errno);
  }
  return std::nullopt;
}

std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString shownPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

void makeDir(const QString& path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

void touch(const QString& path) { quorbix::uitest::Session::write(path, {}); }

// The entry the directory list holds as current: its row and name, and whether it is
// highlighted.
QString currentEntry(const QListWidget* dirs) {
  const QListWidgetItem* item = dirs->currentItem();
  if (item == nullptr) return QStringLiteral("no current entry");
  return QStringLiteral("%1 %2%3")
      .arg(dirs->row(item))
      .arg(item->text().trimmed())
      .arg(item->isSelected() ? "" : " (not highlighted)");
}

// The entry of the directory `dir` itself: it comes after one entry for each directory
// above it, "/" first.
QString entryOf(const std::string& dir) {
  const QStringList steps = QString::fromStdString(dir).split('/', Qt::SkipEmptyParts);
  return QStringLiteral("%1 %2").arg(steps.size()).arg(steps.isEmpty() ? "/" : steps.last());
}

}  // namespace

class TestDirNavigation : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void theCurrentDirectoryIsHighlighted();
  void aDirectoryOnAnotherDriveKeepsItsPlace();

 private:
  template <typename T>
  T* child(const char* name) {
    return quorbix::uitest::child<T>(main_.get(), name);
  }
  // Opens the entry of the directory list whose name is `name`, as Enter on it does.
  void open(const QString& name);

  std::unique_ptr<QTemporaryDir> tmp_;
  std::string ownMount_;  // a tmpfs the test mounted, unmounted again when it ends
  std::unique_ptr<frmMain> main_;
  std::unique_ptr<quorbix::uitest::ModalAnswers> answers_;
};

void TestDirNavigation::init() {
  // The working files are written in the start-up directory: each test gets its own.
  tmp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(tmp_->isValid());
  QVERIFY(QDir::setCurrent(tmp_->path()));
  answers_ = std::make_unique<quorbix::uitest::ModalAnswers>();
}

void TestDirNavigation::cleanup() {
  QVERIFY2(answers_->done(), "a modal window that was to be answered never showed");
  main_.reset();
  answers_.reset();
  QDir::setCurrent(QDir::tempPath());
  if (!ownMount_.empty()) {
    const std::string mount = std::exchange(ownMount_, {});
    QCOMPARE(::umount2(mount.c_str(), MNT_DETACH), 0);
  }
  tmp_.reset();
}

void TestDirNavigation::open(const QString& name) {
  auto* dirs = child<QListWidget>("Dir1");
  for (int i = 0; i < dirs->count(); ++i) {
    if (dirs->item(i)->text().trimmed() == name) {
      dirs->setCurrentItem(dirs->item(i));
      QTest::keyClick(dirs, Qt::Key_Return);
      return;
    }
  }
  QFAIL(qPrintable("no entry " + name));
}

// At start, set from outside, opened downwards into a subdirectory, upwards into a directory
// above or to the root: the list's current entry, highlighted, is the directory it now shows.
void TestDirNavigation::theCurrentDirectoryIsHighlighted() {
  const QString photos = tmp_->path() + "/photos";
  for (const char* sub : {"/2023", "/2024/summer"}) makeDir(photos + sub);
  main_ = std::make_unique<frmMain>();
  auto* dirs = child<QListWidget>("Dir1");
  QCOMPARE(currentEntry(dirs), entryOf(main_->dirPath()));

  struct Step {
    const char* name;
    std::function<void()> move;
    QString dir;
  };
  const Step steps[] = {
      {"set", [&] { main_->setDirPath(bytes(photos)); }, photos},
      {"down", [&] { open("2024"); }, photos + "/2024"},
      {"down again", [&] { open("summer"); }, photos + "/2024/summer"},
      {"up two", [&] { open("photos"); }, photos},
      {"to the root", [&] { open("/"); }, "/"},
  };
  for (const Step& step : steps) {
    step.move();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(shownPath(main_->dirPath()), step.dir);
    QVERIFY2(currentEntry(dirs) == entryOf(main_->dirPath()),
             qPrintable(QStringLiteral("%1: %2, not %3")
                            .arg(step.name, currentEntry(dirs), entryOf(main_->dirPath()))));
  }
}

// The drive list follows the directory list onto another drive and back to "/", and the
// directory list stays where it was sent, not at the root of the drive it moved to.
void TestDirNavigation::aDirectoryOnAnotherDriveKeepsItsPlace() {
  QString near;   // a directory on the drive "/"
  QString drive;  // the mount point of another drive, which holds `far`
  QString far;
  const std::string tempDrive = quorbix::mountOf(quorbix::listMounts(), bytes(tmp_->path()));
  if (tempDrive != "/") {
    // The temporary directory is on a drive of its own already, a tmpfs /tmp for one.
    near = QStringLiteral("/");
    drive = shownPath(tempDrive);
    far = tmp_->path() + "/photos";
  } else {
    if (noOwnMounts) {
      QSKIP(qPrintable("no drive but / to go to, and " + QString::fromStdString(*noOwnMounts)));
    }
    near = tmp_->path() + "/albums";
    drive = tmp_->path() + "/drive";
    far = drive + "/photos";
    makeDir(near);
    makeDir(drive);
    if (::mount("quorbix-drive", bytes(drive).c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=1m,mode=0755") != 0) {
      QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + std::strerror(errno)));
    }
    ownMount_ = bytes(drive);
  }
  makeDir(far);
  touch(far + "/a.jpg");

  main_ = std::make_unique<frmMain>(frmMain::StartUp{bytes(near), {}, 0, {}});
  auto* drive1 = child<QComboBox>("Drive1");
  auto* file1 = child<quorbix::ui::FileListBox>("File1");
  QCOMPARE(drive1->currentText(), QStringLiteral("/"));

  main_->setDirPath(bytes(far));
  QCOMPARE(shownPath(main_->dirPath()), far);
  QCOMPARE(shownPath(file1->directory()), far);
  QCOMPARE(quorbix::uitest::listTexts(file1), QStringList{"a.jpg"});
  QCOMPARE(drive1->currentText(), drive);

  main_->setDirPath(bytes(near));
  QCOMPARE(shownPath(main_->dirPath()), near);
  QCOMPARE(shownPath(file1->directory()), near);
  QCOMPARE(drive1->currentText(), QStringLiteral("/"));
}

int main(int argc, char* argv[]) {
  noOwnMounts = privateMounts();
  QApplication app(argc, argv);
  TestDirNavigation test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_dirnavigation.moc"
