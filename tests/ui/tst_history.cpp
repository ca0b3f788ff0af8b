// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history through the real windows: a batch in a folder whose name is not UTF-8 is
// chosen in Undo Previous's own dialog and undone; the question at start about a batch that
// never ended, in its message box, and Yes through the confirmation window.
#include <sys/stat.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "frmMain.h"
#include "rules/history.h"
#include "testfiles.h"
#include "uitest.h"

using quorbix::ui::frmMain;
using quorbix::uitest::ModalAnswers;

namespace {

using Lines = std::vector<std::string>;

std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Removes a folder of files whose name Qt cannot spell, and so QTemporaryDir cannot remove.
struct RemovedAtEnd {
  std::string dir;
  ~RemovedAtEnd() {
    for (const std::string& name : quorbix::test::listDir(dir))
      ::unlink((dir + "/" + name).c_str());
    ::rmdir(dir.c_str());
  }
};

}  // namespace

class TestHistory : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void undoPreviousChoosesTheBatchOfAFolderNotUtf8();
  void questionAtStartThenYesTakesTheBatchBack();
  void noQuestionWithoutAHome();

 private:
  void startProgram(const frmMain::StartUp& start);
  void click(QWidget* parent, const char* button);
  QWidget* window(const char* name) const;

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> work_;
  std::string historyDir_;
  std::unique_ptr<frmMain> main_;
  std::unique_ptr<ModalAnswers> answers_;
};

void TestHistory::init() {
  home_ = std::make_unique<QTemporaryDir>();
  work_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && work_->isValid());
  // The working files live in the start-up directory.
  QVERIFY(QDir::setCurrent(home_->path()));
  historyDir_ = bytes(work_->path()) + "/history";
  answers_ = std::make_unique<ModalAnswers>();
}

void TestHistory::cleanup() {
  QVERIFY2(answers_->done(), "a modal window that was to be answered never showed");
  main_.reset();
  answers_.reset();
  QDir::setCurrent(QDir::tempPath());
  work_.reset();
  home_.reset();
}

void TestHistory::startProgram(const frmMain::StartUp& start) {
  main_ = std::make_unique<frmMain>(start);
  main_->core().setHistoryDir(historyDir_);
  main_->show();
}

void TestHistory::click(QWidget* parent, const char* button) {
  auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(button));
  QVERIFY2(b != nullptr, button);
  QTest::mouseClick(b, Qt::LeftButton);
}

QWidget* TestHistory::window(const char* name) const {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  }
  return nullptr;
}

// The folder "café" in Latin-1: its name is not UTF-8. Its batch's file in the history is
// listed by the dialog, chosen there as a user clicks it, and undoes the batch.
void TestHistory::undoPreviousChoosesTheBatchOfAFolderNotUtf8() {
  const std::string folder = bytes(work_->path()) + "/caf\xe9";
  QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
  // The history too, should it hold a file named with the folder's bytes.
  const RemovedAtEnd removed[] = {{folder}, {historyDir_}};
  for (const char* name : {"a.txt", "b.txt"}) quorbix::test::writeFile(folder + "/" + name, name);
  startProgram({folder, {}, 0, {}});
  QCOMPARE(main_->dirPath(), folder);
  main_->findChild<QListWidget*>("File1")->selectAll();
  QTest::keyClicks(main_->findChild<QLineEdit*>("txtName"), "n#");
  click(main_.get(), "cmdRename");
  click(window("frmShownames"), "cmdOk");
  QCOMPARE(quorbix::test::listDir(folder), (Lines{"n1.txt", "n2.txt"}));
  const Lines kept = quorbix::test::listDir(historyDir_);
  QCOMPARE(kept.size(), std::size_t{1});
  QVERIFY2(kept[0].ends_with(" caf_.und"), kept[0].c_str());

  main_->setDirPath(bytes(home_->path()));
  QString listed;
  answers_->then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    QVERIFY2(dialog != nullptr, "the file dialog was expected");
    dialog->setDirectory(QFile::decodeName(QByteArray::fromStdString(historyDir_)));
    auto* view = dialog->findChild<QListView*>("listView");
    QVERIFY(view != nullptr);
    // The dialog reads its folder in the background.
    const bool read =
        QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; });
    const QModelIndex entry = view->model()->index(0, 0, view->rootIndex());
    listed = entry.data().toString();
    if (!read) {
      dialog->reject();
      QFAIL("the dialog lists nothing in the history");
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.size() != 1 || !QFileInfo::exists(chosen.first())) {
      dialog->reject();
      QFAIL(qPrintable("the entry chosen is no file: " + chosen.join(", ")));
    }
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
  });
  answers_->press(QMessageBox::Yes);
  click(main_.get(), "cmdundoprev");
  QCOMPARE(listed, QString::fromStdString(kept[0]));
  QCOMPARE(answers_->seen().size(), 2);  // the Open dialog, then UNDO's question
  QCOMPARE(answers_->seen()[1].title, QStringLiteral("UNDO LAST"));
  QCOMPARE(main_->dirPath(), folder);
  click(window("frmShownames"), "cmdOk");
  QCOMPARE(quorbix::test::listDir(folder), (Lines{"a.txt", "b.txt"}));
  QCOMPARE(quorbix::test::readFile(folder + "/a.txt"), std::string("a.txt"));
}

// A batch killed after two renames, found at the next start: the question names its folder and
// its renames, line by line; Yes opens SHOW NAMES with its undo, and OK takes it back. The
// start after that asks nothing.
void TestHistory::questionAtStartThenYesTakesTheBatchBack() {
  const std::string folder = bytes(work_->path()) + "/Photos";
  QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
  QCOMPARE(::mkdir(historyDir_.c_str(), 0700), 0);
  for (const char* name : {"pic1.jpg", "pic2.jpg", "c.jpg"}) {
    quorbix::test::writeFile(folder + "/" + name, name);
  }
  quorbix::test::writeFile(
      historyDir_ + "/2024-05-01 14.03.22 Photos (interrupted).und",
      quorbix::test::crlf({folder + "/", "pic1.jpg > a.jpg", "pic2.jpg > b.jpg"}));

  const std::string start = bytes(work_->path());
  startProgram({start, {}, 0, {}});
  answers_->press(QMessageBox::Yes);
  main_->offerInterruptedBatch();
  QCOMPARE(answers_->seen().size(), 1);
  QCOMPARE(answers_->seen()[0].title, QStringLiteral("QUORBIX"));
  QCOMPARE(answers_->seen()[0].text,
           "A batch in " + QString::fromStdString(folder) +
               "/ was interrupted after 2 renames.\n"
               "Do you want to take it back now ?\n"
               "No keeps it in the undo history, where Undo Previous finds it.");
  QWidget* confirm = window("frmShownames");
  QVERIFY(confirm != nullptr);
  QCOMPARE(quorbix::uitest::listTexts(confirm->findChild<QListWidget*>("List1")),
           (QStringList{"Rename pic1.jpg > a.jpg", "Rename pic2.jpg > b.jpg"}));
  QCOMPARE(main_->dirPath(), folder);
  click(confirm, "cmdOk");
  QCOMPARE(quorbix::test::listDir(folder), (Lines{"a.jpg", "b.jpg", "c.jpg"}));
  QVERIFY(!main_->findChild<QPushButton*>("cmdUndo")->isVisible());

  main_.reset();
  startProgram({start, {}, 0, {}});
  main_->offerInterruptedBatch();  // a box here would fail the test as unexpected
  QCOMPARE(answers_->seen().size(), 1);
}

// Without a home for its working files the program could not take a batch back: it asks
// nothing, and the batch waits in the history.
void TestHistory::noQuestionWithoutAHome() {
  QCOMPARE(::mkdir(historyDir_.c_str(), 0700), 0);
  const std::string name = "2024-05-01 14.03.22 Photos (interrupted).und";
  quorbix::test::writeFile(historyDir_ + "/" + name,
                           quorbix::test::crlf({bytes(work_->path()) + "/", "a > b"}));
  startProgram({bytes(work_->path()), bytes(home_->path()) + "/gone", EACCES, {}});
  main_->offerInterruptedBatch();
  QCOMPARE(answers_->seen().size(), 0);
  QCOMPARE(quorbix::test::listDir(historyDir_), Lines{name});
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
