// SPDX-License-Identifier: GPL-3.0-or-later
// The shared file dialog cdgSave on its own: its settings for Save and Open, the window it
// stands over, the folder each use opens in, and the places one use adds to the side bar.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "filedialog.h"
#include "testfiles.h"
#include "uitest.h"

Q_DECLARE_METATYPE(quorbix::DialogKind)

using quorbix::DialogKind;
using quorbix::ui::FileDialog;
using quorbix::uitest::answerNext;

namespace {

std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// What a use of the dialog showed as it opened.
struct Opened {
  QString folder;
  QList<QUrl> sidebar;
};

// One use of the dialog that browses to `browseTo` (when given) and is cancelled.
Opened cancelledUse(FileDialog& cdgSave, QWidget* over, const std::string& startDir,
                    const QString& browseTo = {}, const std::vector<std::string>& places = {}) {
  Opened opened;
  answerNext<QFileDialog>([&](QFileDialog* dialog) {
    opened.folder = dialog->directory().absolutePath();
    opened.sidebar = dialog->sidebarUrls();
    if (!browseTo.isEmpty()) dialog->setDirectory(browseTo);
    dialog->reject();
  });
  const std::string answer = cdgSave.choose(over, DialogKind::Open, startDir, places);
  if (!answer.empty()) qWarning("a cancelled dialog answered %s", answer.c_str());
  return opened;
}

}  // namespace

class TestFileDialog : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void settings_data();
  void settings();
  void opensWhereItWasLeft();
  void opensInTheNearestFolderItCanShow_data();
  void opensInTheNearestFolderItCanShow();
  void opensNearTheFolderItWasLeftInWhenThatIsGone();
  void placesJoinTheSideBarForOneUse();

 private:
  QString folder(const QString& name) const;

  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<QWidget> owner_;
};

void TestFileDialog::init() {
  tmp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(tmp_->isValid());
  owner_ = std::make_unique<QWidget>();
  owner_->setGeometry(100, 80, 600, 450);
  owner_->show();
}

void TestFileDialog::cleanup() {
  owner_.reset();
  tmp_.reset();
}

QString TestFileDialog::folder(const QString& name) const {
  const QString path = QDir(tmp_->path()).absoluteFilePath(name);
  if (!QDir().mkpath(path)) qWarning("could not make %s", qPrintable(path));
  return path;
}

void TestFileDialog::settings_data() {
  QTest::addColumn<DialogKind>("kind");
  QTest::addColumn<bool>("accept");
  QTest::newRow("Save, chosen") << DialogKind::Save << true;
  QTest::newRow("Save, cancelled") << DialogKind::Save << false;
  QTest::newRow("Open, chosen") << DialogKind::Open << true;
  QTest::newRow("Open, cancelled") << DialogKind::Open << false;
}

// The dialog as Save list, Save Undo and Undo Previous all get it; used twice, to see that
// the second use starts without the first one's name.
void TestFileDialog::settings() {
  QFETCH(DialogKind, kind);
  QFETCH(bool, accept);

  FileDialog cdgSave;
  const QString chosen = tmp_->filePath("batch.und");
  if (kind == DialogKind::Open) quorbix::uitest::Session::write(chosen, "/tmp/\r\n");

  for (int use = 0; use < 2; ++use) {
    QString name, title, presetName, suffix;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::Directory;
    bool qtDialog = false;
    QWidget* over = nullptr;
    answerNext<QFileDialog>([&](QFileDialog* dialog) {
      name = dialog->objectName();
      title = dialog->windowTitle();
      mode = dialog->acceptMode();
      fileMode = dialog->fileMode();
      filters = dialog->nameFilters();
      suffix = dialog->defaultSuffix();
      qtDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
      presetName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
      over = dialog->parentWidget();
      if (accept) {
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
      } else {
        dialog->reject();
      }
    });
    const std::string answer = cdgSave.choose(owner_.get(), kind, bytes(tmp_->path()));

    QCOMPARE(name, QStringLiteral("cdgSave"));
    QCOMPARE(title, QStringLiteral("SAVE UNNAMEABLE FILES"));
    QCOMPARE(mode, kind == DialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(fileMode, kind == DialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // No filter of our own: only Qt's stand-in that lists every file.
    QCOMPARE(filters.size(), 1);
    QVERIFY2(filters.first().endsWith(QStringLiteral("(*)")), qPrintable(filters.first()));
    QCOMPARE(suffix, QString());
    QVERIFY(qtDialog);
    QCOMPARE(presetName, QString());
    QCOMPARE(over, owner_.get());
    QCOMPARE(QString::fromStdString(answer), accept ? chosen : QString());
  }
}

// The first use opens in the folder it is given; each later one where the use before was left,
// whatever folder it is given; once told to forget, in the folder it is given again.
void TestFileDialog::opensWhereItWasLeft() {
  const QString lists = folder("lists");
  const QString browsed = folder("browsed");
  const QString later = folder("later");
  FileDialog cdgSave;

  QCOMPARE(cancelledUse(cdgSave, owner_.get(), bytes(lists), browsed).folder, lists);
  QCOMPARE(cancelledUse(cdgSave, owner_.get(), bytes(later)).folder, browsed);
  QCOMPARE(cancelledUse(cdgSave, owner_.get(), bytes(later)).folder, browsed);

  cdgSave.forgetFolder();
  QCOMPARE(cancelledUse(cdgSave, owner_.get(), bytes(later)).folder, later);
}

// Where the lists' folder has gone, or has a name that is not UTF-8 (Qt cannot name it), a use
// opens in its nearest parent that Qt can show, or in the user's home; never in the current
// directory, which is the home of the working files.
void TestFileDialog::opensInTheNearestFolderItCanShow_data() {
  QTest::addColumn<QByteArray>("start");  // below the temporary directory; empty for none
  QTest::addColumn<QString>("opens");     // below it too; empty for the user's home
  QTest::newRow("folder removed") << QByteArray("lists/gone/deeper") << "lists";
  QTest::newRow("name not UTF-8") << QByteArray("lists/caf\xe9/inner") << "lists";
  QTest::newRow("not UTF-8, then removed") << QByteArray("lists/caf\xe9/gone") << "lists";
  QTest::newRow("no folder") << QByteArray() << QString();
}

void TestFileDialog::opensInTheNearestFolderItCanShow() {
  QFETCH(QByteArray, start);
  QFETCH(QString, opens);
  // Removed whole by its bytes, which Qt cannot name.
  const quorbix::test::TempDir top("filedialog");
  for (const char* made : {"lists", "lists/caf\xe9", "lists/caf\xe9/inner", "work"}) {
    QCOMPARE(::mkdir((top / made).c_str(), 0700), 0);
  }
  QVERIFY(QDir::setCurrent(QFile::decodeName((top / "work").c_str())));
  FileDialog cdgSave;
  const std::string startDir = start.isEmpty() ? std::string() : top / start.toStdString();
  // With no folder at all, the user's home, or the root where the home has gone too.
  const QString home = QDir(QDir::homePath()).exists() ? QDir::homePath() : QDir::rootPath();
  const QString expected =
      opens.isEmpty() ? home : QFile::decodeName((top / opens.toStdString()).c_str());
  QCOMPARE(cancelledUse(cdgSave, owner_.get(), startDir).folder, expected);
}

// The folder the use before was left in has gone since: the next use opens in its parent.
void TestFileDialog::opensNearTheFolderItWasLeftInWhenThatIsGone() {
  const QString lists = folder("lists");
  const QString browsed = folder("browsed/inner");
  FileDialog cdgSave;
  QCOMPARE(cancelledUse(cdgSave, owner_.get(), bytes(lists), browsed).folder, lists);
  QVERIFY(QDir(tmp_->filePath("browsed")).removeRecursively());
  QCOMPARE(cancelledUse(cdgSave, owner_.get(), bytes(lists)).folder, tmp_->path());
}

// Undo Previous offers the undo history in the side bar beside the usual places; the side bar
// Qt keeps in its settings is given back as it was, so the next use shows none of it.
void TestFileDialog::placesJoinTheSideBarForOneUse() {
  const QString history = folder("history");
  const QUrl place = QUrl::fromLocalFile(history);
  FileDialog cdgSave;
  const std::string start = bytes(tmp_->path());

  const QList<QUrl> usual = cancelledUse(cdgSave, owner_.get(), start).sidebar;
  QVERIFY(!usual.contains(place));
  QString usualFolder;
  for (const QUrl& url : usual) {
    if (usualFolder.isEmpty()) usualFolder = url.toLocalFile();
  }
  QVERIFY2(!usualFolder.isEmpty(), "the usual side bar holds a folder");
  // A place given twice is shown once; a usual place given again is not shown twice.
  const std::vector<std::string> places{bytes(history), bytes(history), bytes(usualFolder)};
  const QList<QUrl> withPlace = cancelledUse(cdgSave, owner_.get(), start, {}, places).sidebar;
  QCOMPARE(withPlace, usual + QList<QUrl>{place});

  QCOMPARE(cancelledUse(cdgSave, owner_.get(), start).sidebar, usual);
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
