// SPDX-License-Identifier: GPL-3.0-or-later
// Whole batches through the three windows, as a user runs them: select files, type a
// template, Rename, confirm; take entries out; a batch with failures; the two undo commands.
// Every check is on the names in a temporary directory.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "frmMain.h"
#include "uitest.h"

using quorbix::ui::frmMain;

namespace {

using quorbix::uitest::ModalAnswers;

// The path as the bytes the file system uses, since setDirPath() and dirPath() work in std::string
// and not in QString.
QByteArray bytes(const QString& path) { return QFile::encodeName(path); }

}  // namespace

// Each test runs on a main window of its own and two fresh temporary directories, driven through
// the widgets' object names. The checks read the directories back from disk, so a test does not
// rest only on what the windows say.
class TestMainFlow : public QObject {
  Q_OBJECT

 private slots:
  void init();
  // Runs after each test, also a failed one, and first checks that every answer queued for a modal
  // window was used.
  void cleanup();

  void renameBatch();
  void removeFromList();
  void batchWithFailures();
  void undoLast();
  void undoPrevious();

 private:
  void startProgram();
  void makeFiles(const QStringList& names);
  QStringList onDisk() const;
  QStringList homeFiles() const;
  void select(const QStringList& names);
  void renameSelected(const QString& tmpl);
  QWidget* window(const char* name) const;
  QStringList entries(const char* windowName) const;
  void click(QWidget* parent, const char* button);

  // The current directory while a test runs, so the program's working files land here and the
  // batch directory holds nothing but the files being renamed.
  std::unique_ptr<QTemporaryDir> home_;
  // The batch directory. Keeping it apart from home_ lets onDisk() be compared with an exact list
  // of names.
  std::unique_ptr<QTemporaryDir> work_;
  std::unique_ptr<frmMain> main_;
  // Answers queued for modal windows, and a record in seen() of those that showed. It spans the
  // whole test, also when startProgram() replaces the main window.
  std::unique_ptr<ModalAnswers> answers_;
};

void TestMainFlow::init() {
  home_ = std::make_unique<QTemporaryDir>();
  work_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && work_->isValid());
  // The working files live in the start-up directory.
  QVERIFY(QDir::setCurrent(home_->path()));
  answers_ = std::make_unique<ModalAnswers>();
  startProgram();
}

void TestMainFlow::cleanup() {
  QVERIFY2(answers_->done(), "a modal window that was to be answered never showed");
  // The window goes while the directories it works in still exist, and the process leaves home_
  // before that directory is removed, as some platforms refuse to remove a current directory.
  main_.reset();
  answers_.reset();
  QDir::setCurrent(QDir::tempPath());
  work_.reset();
  home_.reset();
}

// Called a second time to stand for a later run: the new window is built before the assignment
// destroys the old one, and home_ stays the start-up directory.
void TestMainFlow::startProgram() {
  main_ = std::make_unique<frmMain>();
  main_->show();
  main_->setDirPath(bytes(work_->path()).toStdString());
}

// The files are made behind the program's back after it has listed the directory, hence the
// refresh at the end; without it select() would not find them.
void TestMainFlow::makeFiles(const QStringList& names) {
  for (const QString& name : names) {
    QFile f(work_->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());  // each file keeps its first name inside, to follow it
  }
  main_->refreshFiles();
}

// Hidden files count too, so a rename that left a name with a leading dot would still show up in
// the comparison.
QStringList TestMainFlow::onDisk() const {
  return QDir(work_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList TestMainFlow::homeFiles() const {
  return QDir(home_->path()).entryList(QDir::Files, QDir::Name);
}

// Replaces the selection. Each name must match exactly one entry; a failed check leaves only this
// helper, and the test function runs on with the failure recorded.
void TestMainFlow::select(const QStringList& names) {
  auto* files = main_->findChild<QListWidget*>("File1");
  files->clearSelection();
  for (const QString& name : names) {
    const QList<QListWidgetItem*> found = files->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.front()->setSelected(true);
  }
}

// Types the template key by key, as a user would, and presses Rename. The confirmation window is
// open when this returns, and nothing is renamed until its cmdOk.
void TestMainFlow::renameSelected(const QString& tmpl) {
  auto* txtName = main_->findChild<QLineEdit*>("txtName");
  txtName->clear();
  QTest::keyClicks(txtName, tmpl);
  click(main_.get(), "cmdRename");
}

// Null both for a window that was never made and for one that exists but is hidden, so a window
// loaded without being shown counts as absent.
QWidget* TestMainFlow::window(const char* name) const {
  for (QWidget* w : main_->findChildren<QWidget*>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// A missing window gives a marker entry, not an empty list, so a failed comparison names the
// window instead of looking like an empty List1.
QStringList TestMainFlow::entries(const char* windowName) const {
  QWidget* w = window(windowName);
  if (w == nullptr) return {"<" + QString::fromLatin1(windowName) + " not shown>"};
  return quorbix::uitest::listTexts(w->findChild<QListWidget*>("List1"));
}

// Takes a null parent as a failure, so the result of window() can be passed straight in. Deferred
// deletions are carried out before returning: a window this click closes may be gone, so look it
// up again instead of keeping its pointer.
void TestMainFlow::click(QWidget* parent, const char* button) {
  QVERIFY(parent != nullptr);
  auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(button));
  QVERIFY2(b != nullptr && b->isVisible(), button);
  QTest::mouseClick(b, Qt::LeftButton);
  quorbix::uitest::flushDeletes();
}

void TestMainFlow::renameBatch() {
  makeFiles({"a.txt", "b.txt", "c.jpg"});
  QTest::keyClick(main_->findChild<QListWidget*>("File1"), Qt::Key_A, Qt::ControlModifier);
  renameSelected("new#");

  QCOMPARE(entries("frmShownames"),
           QStringList(
               {"Rename a.txt > new1.txt", "Rename b.txt > new2.txt", "Rename c.jpg > new3.jpg"}));
  QVERIFY(onDisk() == QStringList({"a.txt", "b.txt", "c.jpg"}));  // nothing renamed yet
  click(window("frmShownames"), "cmdOk");

  QVERIFY(window("frmShownames") == nullptr);
  QVERIFY(window("frmUnname") == nullptr);
  QCOMPARE(onDisk(), QStringList({"new1.txt", "new2.txt", "new3.jpg"}));
  // The content is the file's first name, which proves that new2.txt really came from b.txt and
  // the names were not just dealt out in another order.
  QFile moved(work_->filePath("new2.txt"));
  QVERIFY(moved.open(QIODevice::ReadOnly));
  QCOMPARE(moved.readAll(), QByteArray("b.txt"));
  // The file list shows the new names, and the batch can be undone.
  QCOMPARE(main_->fileCount(), 3);
  QCOMPARE(main_->fileName(0), std::string("new1.txt"));
  QVERIFY(main_->findChild<QPushButton*>("cmdUndo")->isVisible());
  QVERIFY(main_->findChild<QPushButton*>("cmdSaveUndo")->isVisible());
  QVERIFY(answers_->seen().isEmpty());
}

void TestMainFlow::removeFromList() {
  makeFiles({"a.txt", "b.txt", "c.txt"});
  select({"a.txt", "b.txt", "c.txt"});
  // Here "*" stands for the old name without its extension, and with no "#" in the template the
  // number goes at the end: a.txt is the first file and becomes a_x1.txt.
  renameSelected("*_x");

  QWidget* confirm = window("frmShownames");
  QVERIFY(confirm != nullptr);
  auto* list = confirm->findChild<QListWidget*>("List1");
  list->item(1)->setSelected(true);
  click(confirm, "cmdRemove");
  // The entries left keep their numbers: c.txt was third and still becomes c_x3.txt after b.txt is
  // taken out.
  QCOMPARE(entries("frmShownames"),
           QStringList({"Rename a.txt > a_x1.txt", "Rename c.txt > c_x3.txt"}));
  click(confirm, "cmdOk");

  QCOMPARE(onDisk(), QStringList({"a_x1.txt", "b.txt", "c_x3.txt"}));
}

void TestMainFlow::batchWithFailures() {
  // new2.txt is left unselected on purpose: "new#" gives b.txt, the second file, just that name.
  makeFiles({"a.txt", "b.txt", "new2.txt"});
  select({"a.txt", "b.txt"});
  renameSelected("new#");
  click(window("frmShownames"), "cmdOk");

  // b.txt cannot take the name of a file that exists; nothing is replaced.
  QCOMPARE(onDisk(), QStringList({"b.txt", "new1.txt", "new2.txt"}));
  QFile kept(work_->filePath("new2.txt"));
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("new2.txt"));
  QCOMPARE(entries("frmUnname"), QStringList({"b.txt > new2.txt"}));
  // One success does not outnumber one failure: no undo offered.
  QVERIFY(!main_->findChild<QPushButton*>("cmdUndo")->isVisible());

  const QString saved = home_->filePath("fails.txt");
  // Answers are queued before the click, in the order the windows will show, because both modal
  // windows open and close inside it: first the file dialog, then the message box.
  answers_->choose(saved);
  answers_->press(QMessageBox::Ok);
  click(window("frmUnname"), "cmdSave");
  QCOMPARE(answers_->seen().size(), 2);
  QCOMPARE(answers_->seen()[0].title, QStringLiteral("SAVE UNNAMEABLE FILES"));
  QCOMPARE(answers_->seen()[1].title, QStringLiteral("SAVED"));
  QCOMPARE(answers_->seen()[1].text, "data saved to " + saved);
  QFile list(saved);
  QVERIFY(list.open(QIODevice::ReadOnly));
  QCOMPARE(list.readAll(), QByteArray("b.txt > new2.txt\r\n"));

  // The working file lasts as long as the failure window is open; its OK removes it, while the
  // copy saved above is a separate file.
  QVERIFY(homeFiles().contains("unnameable"));
  click(window("frmUnname"), "cmdOk");
  QVERIFY(window("frmUnname") == nullptr);
  QVERIFY(!homeFiles().contains("unnameable"));
}

void TestMainFlow::undoLast() {
  makeFiles({"a.txt", "b.txt"});
  select({"a.txt", "b.txt"});
  renameSelected("n#");
  click(window("frmShownames"), "cmdOk");
  QCOMPARE(onDisk(), QStringList({"n1.txt", "n2.txt"}));

  answers_->press(QMessageBox::Yes);
  click(main_.get(), "cmdUndo");
  QCOMPARE(answers_->seen().size(), 1);
  QCOMPARE(answers_->seen()[0].title, QStringLiteral("UNDO LAST"));
  QCOMPARE(answers_->seen()[0].text,
           QStringLiteral("This will UNDO the last rename. Are you sure ?"));
  // An undo is a batch like any other, with each pair turned round: "a.txt > n1.txt" comes back as
  // "n1.txt > a.txt" and waits for the same confirmation.
  QCOMPARE(entries("frmShownames"),
           QStringList({"Rename n1.txt > a.txt", "Rename n2.txt > b.txt"}));
  click(window("frmShownames"), "cmdOk");

  QCOMPARE(onDisk(), QStringList({"a.txt", "b.txt"}));
  // An undo never offers to be undone.
  QVERIFY(!main_->findChild<QPushButton*>("cmdUndo")->isVisible());
}

void TestMainFlow::undoPrevious() {
  makeFiles({"a.txt", "b.txt"});
  select({"a.txt", "b.txt"});
  renameSelected("n#");
  click(window("frmShownames"), "cmdOk");

  // The name typed is not the name written: "batch" is saved as "BATCH.und".
  answers_->choose(home_->filePath("batch"));
  click(main_.get(), "cmdSaveUndo");
  QVERIFY(homeFiles().contains("BATCH.und"));
  QVERIFY(window("frmUnname") == nullptr);  // loaded for its dialog, never shown

  // A later run: the first one's working files are gone, the saved undo file is not.
  click(main_.get(), "cmdExit");
  // With the undo list gone from home_, the names restored below can come only from the saved
  // file.
  QCOMPARE(homeFiles(), QStringList({"BATCH.und"}));
  startProgram();
  // Points the new window away from the batch directory, so that the check on dirPath() below
  // shows the undo file itself brought it back.
  main_->setDirPath(bytes(home_->path()).toStdString());

  answers_->choose(home_->filePath("BATCH.und"));
  answers_->press(QMessageBox::Yes);
  click(main_.get(), "cmdundoprev");
  QCOMPARE(answers_->seen().size(), 3);  // the Save dialog, the Open dialog, the question
  QCOMPARE(answers_->seen()[2].title, QStringLiteral("UNDO LAST"));
  // The directory list moved back to the batch directory.
  QCOMPARE(main_->dirPath(), bytes(work_->path()).toStdString());
  QCOMPARE(entries("frmShownames"),
           QStringList({"Rename n1.txt > a.txt", "Rename n2.txt > b.txt"}));
  click(window("frmShownames"), "cmdOk");
  QCOMPARE(onDisk(), QStringList({"a.txt", "b.txt"}));
}

QTEST_MAIN(TestMainFlow)
#include "tst_mainflow.moc"
