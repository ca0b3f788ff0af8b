// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows on a real Wayland compositor, started on the platform the program
// chooses for itself (only WAYLAND_DISPLAY set, no QT_QPA_PLATFORM): the main window and the
// confirmation window open there, and a batch and its UNDO run through them, driven by key
// presses on their controls. Run by wayland.sh, which starts the compositor.
// A compositor without a seat gives no window the keyboard, so each key goes to the control
// that would have it, and access keys (which need an active window) are not used.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frmMain.h"
#include "platformchoice.h"
#include "uitest.h"

using quorbix::ui::frmMain;

class TestWaylandFlow : public QObject {
  Q_OBJECT

 private slots:
  void onWayland();
  void batchAndUndo();

 private:
  QWidget* shown(const char* name) const {
    for (QWidget* w : main_->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  QStringList onDisk() const { return QDir(work_.path()).entryList(QDir::Files, QDir::Name); }
  template <typename T>
  T* control(QWidget* window, const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no control %s", name);
    return w;
  }
  // OK of the confirmation window, by Enter, once it is on the screen.
  void confirm();

  QTemporaryDir home_;
  QTemporaryDir work_;
  std::unique_ptr<frmMain> main_;
};

void TestWaylandFlow::onWayland() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void TestWaylandFlow::confirm() {
  QTRY_VERIFY(shown("frmShownames") != nullptr);
  QWidget* names = shown("frmShownames");
  QVERIFY(QTest::qWaitForWindowExposed(names));
  QTest::keyClick(names, Qt::Key_Return);
  quorbix::uitest::flushDeletes();
  QVERIFY(shown("frmShownames") == nullptr);
}

void TestWaylandFlow::batchAndUndo() {
  QVERIFY(home_.isValid() && work_.isValid());
  QVERIFY(QDir::setCurrent(home_.path()));
  for (const char* name : {"a.txt", "b.txt", "c.jpg"}) {
    QFile f(work_.filePath(QString::fromLatin1(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(name);
  }
  frmMain::StartUp start;
  start.listsDir = QFile::encodeName(work_.path()).toStdString();
  main_ = std::make_unique<frmMain>(start);
  main_->show();
  QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  quorbix::uitest::ModalAnswers answers;

  QTest::keyClick(control<QListWidget>(main_.get(), "File1"), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(control<QLineEdit>(main_.get(), "txtName"), QStringLiteral("new#"));
  QTest::keyClick(control<QPushButton>(main_.get(), "cmdRename"), Qt::Key_Space);
  confirm();
  QCOMPARE(onDisk(), QStringList({"new1.txt", "new2.txt", "new3.jpg"}));

  auto* undo = control<QPushButton>(main_.get(), "cmdUndo");
  QVERIFY(undo->isVisible());
  answers.press(QMessageBox::Yes);
  QTest::keyClick(undo, Qt::Key_Space);
  QVERIFY(answers.done());
  QCOMPARE(answers.seen().size(), 1);
  QCOMPARE(answers.seen().front().title, QStringLiteral("UNDO LAST"));
  confirm();
  QCOMPARE(onDisk(), QStringList({"a.txt", "b.txt", "c.jpg"}));

  main_.reset();
  QDir::setCurrent(QDir::tempPath());
}

// Qt is started as the program starts it: on the platforms the program chose, nothing else.
int main(int argc, char* argv[]) {
  const quorbix::ui::PlatformChoice choice = quorbix::ui::choosePlatform(quorbix::ui::displayEnv());
  if (!choice.problem.empty()) {
    std::fprintf(stderr, "%s\n", choice.problem.c_str());
    return 1;
  }
  std::string platform = choice.platform;
  char option[] = "-platform";
  std::vector<char*> qtArgv{argv[0]};
  if (!platform.empty()) qtArgv.insert(qtArgv.end(), {option, platform.data()});
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);
  QApplication app(qtArgc, qtArgv.data());
  TestWaylandFlow test;
  return QTest::qExec(&test, argc, argv);
}

#include "wayland_flow.moc"
