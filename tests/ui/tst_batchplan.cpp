// SPDX-License-Identifier: GPL-3.0-or-later
// The order a batch runs in, as the confirmation window foresees it and as OK then carries it
// out, through the real windows: 0.txt and 1.txt numbered from 1 plan 0.txt > 1.txt and
// 1.txt > 2.txt, in the list's order, so the first cannot take a name that still exists.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "frmMain.h"
#include "listmarks.h"
#include "uitest.h"

using quorbix::ui::frmMain;
using quorbix::uitest::child;
using quorbix::uitest::ModalAnswers;

class TestBatchPlan : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void listOrderForeseenAndRun();

 private:
  QWidget* shown(const char* name) const;
  QStringList onDisk() const;
  QByteArray contents(const QString& name) const;
  void click(QWidget* parent, const char* button);

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> work_;
  std::unique_ptr<frmMain> main_;
  // No message box is expected: one that shows fails the test instead of waiting.
  std::unique_ptr<ModalAnswers> answers_;
};

void TestBatchPlan::init() {
  home_ = std::make_unique<QTemporaryDir>();
  work_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && work_->isValid());
  // The working files live in the start-up directory.
  QVERIFY(QDir::setCurrent(home_->path()));
  answers_ = std::make_unique<ModalAnswers>();
  main_ = std::make_unique<frmMain>();
  main_->show();
  main_->setDirPath(QFile::encodeName(work_->path()).toStdString());
}

void TestBatchPlan::cleanup() {
  main_.reset();
  answers_.reset();
  QDir::setCurrent(QDir::tempPath());
  work_.reset();
  home_.reset();
}

QWidget* TestBatchPlan::shown(const char* name) const {
  for (QWidget* w : main_->findChildren<QWidget*>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

QStringList TestBatchPlan::onDisk() const {
  return QDir(work_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray TestBatchPlan::contents(const QString& name) const {
  QFile f(work_->filePath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void TestBatchPlan::click(QWidget* parent, const char* button) {
  QVERIFY(parent != nullptr);
  auto* b = child<QPushButton>(parent, button);
  QVERIFY2(b != nullptr && b->isVisible(), button);
  QTest::mouseClick(b, Qt::LeftButton);
  quorbix::uitest::flushDeletes();
}

void TestBatchPlan::listOrderForeseenAndRun() {
  for (const QString name : {"0.txt", "1.txt"}) {
    QFile f(work_->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());  // each file holds its first name, to follow it
  }
  main_->refreshFiles();
  QTest::keyClick(child<QListWidget>(main_.get(), "File1"), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(child<QLineEdit>(main_.get(), "txtName"), "#");  // Numbering starts at 1
  click(main_.get(), "cmdRename");

  QWidget* confirm = shown("frmShownames");
  QVERIFY(confirm != nullptr);
  auto* list = child<QListWidget>(confirm, "List1");
  QCOMPARE(quorbix::uitest::listTexts(list),
           QStringList({"Rename 0.txt > 1.txt", "Rename 1.txt > 2.txt"}));
  // Run first, 0.txt > 1.txt meets 1.txt where it is: marked, with the reason.
  const QListWidgetItem* first = list->item(0);
  const QString why = QStringLiteral("A file named 1.txt already exists.");
  QCOMPARE(first->data(Qt::AccessibleDescriptionRole).toString(), why);
  QCOMPARE(first->toolTip(), why);
  QVERIFY(!first->icon().isNull());
  QCOMPARE(first->foreground().color(), quorbix::ui::ProblemMark(list).colour);
  // 1.txt > 2.txt finds 2.txt free: not marked.
  const QListWidgetItem* second = list->item(1);
  QCOMPARE(second->data(Qt::AccessibleDescriptionRole).toString(), QString());
  QCOMPARE(second->toolTip(), QString());
  QVERIFY(second->icon().isNull());
  QVERIFY(second->foreground() != first->foreground());

  // OK runs it as foreseen.
  click(confirm, "cmdOk");
  QCOMPARE(onDisk(), QStringList({"0.txt", "2.txt"}));
  QCOMPARE(contents("0.txt"), QByteArray("0.txt"));
  QCOMPARE(contents("2.txt"), QByteArray("1.txt"));
}

QTEST_MAIN(TestBatchPlan)
#include "tst_batchplan.moc"
