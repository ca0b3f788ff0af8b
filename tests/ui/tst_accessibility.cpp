// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about the windows: the name of every list, the drive list's
// too, with the tooltips kept as the descriptions; the main window's role; the drive list a
// drop-down whose value is the drive shown and whose items can be reached.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QListWidget>
#include <QtTest>
#include <memory>

#include "frmMain.h"
#include "uitest.h"

using quorbix::ui::frmMain;
using quorbix::uitest::child;

namespace {

// The three windows at once: the main window, and the confirmation and failure windows with an
// entry each, opened as the core opens them.
struct Windows : quorbix::uitest::Session {
  frmMain main;  // made in the session's directory, which the session made current
  QWidget* confirmation = nullptr;
  QWidget* failure = nullptr;

  Windows() {
    main.show();
    write(file(QStringLiteral("renlist")), "a.txt > b.txt\r\n");
    core.showrenlist();
    confirmation = windows.shownames();
    core.forms().showFailures({"c.txt > d.txt"}, {});
    failure = windows.unname();
  }
  QWidget* window(const QString& which) {
    if (which == "confirmation") return confirmation;
    if (which == "failure") return failure;
    return &main;
  }
};

QAccessibleInterface* accessible(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  if (iface == nullptr) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
  return iface;
}

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT

 private slots:
  void init() { windows_ = std::make_unique<Windows>(); }
  void cleanup() { windows_.reset(); }

  void listsAreNamed_data();
  void listsAreNamed();
  void windowsHaveWindowRoles_data();
  void windowsHaveWindowRoles();
  void driveListIsADropDown();

 private:
  std::unique_ptr<Windows> windows_;
};

void TestAccessibility::listsAreNamed_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("role");
  QTest::newRow("drive list") << "main"
                              << "Drive1"
                              << "Drive" << int(QAccessible::ComboBox);
  QTest::newRow("directory list") << "main"
                                  << "Dir1"
                                  << "Directories" << int(QAccessible::List);
  QTest::newRow("file list") << "main"
                             << "File1"
                             << "Files" << int(QAccessible::List);
  QTest::newRow("confirmation list") << "confirmation"
                                     << "List1"
                                     << "Planned renames" << int(QAccessible::List);
  QTest::newRow("failure list") << "failure"
                                << "List1"
                                << "Files not renamed" << int(QAccessible::List);
}

void TestAccessibility::listsAreNamed() {
  QFETCH(QString, window);
  QFETCH(QString, list);
  QFETCH(QString, name);
  QFETCH(int, role);

  QWidget* w = child<QWidget>(windows_->window(window), list.toLatin1().constData());
  QVERIFY(w != nullptr);
  QAccessibleInterface* iface = accessible(w);
  QCOMPARE(iface->text(QAccessible::Name), name);
  QCOMPARE(int(iface->role()), role);
  // The tooltip stays as it was, and is what the list is described as.
  QVERIFY(!w->toolTip().isEmpty());
  QCOMPARE(iface->text(QAccessible::Description), w->toolTip());
}

void TestAccessibility::windowsHaveWindowRoles_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("role");
  QTest::newRow("main") << "main"
                        << "QUORBIX" << int(QAccessible::Window);
  QTest::newRow("confirmation") << "confirmation"
                                << "SHOW NAMES" << int(QAccessible::Dialog);
  QTest::newRow("failure") << "failure"
                           << "Files not renamed:" << int(QAccessible::Dialog);
}

// Not a "client" area, which desktops read as a filler with nothing to say.
void TestAccessibility::windowsHaveWindowRoles() {
  QFETCH(QString, window);
  QFETCH(QString, title);
  QFETCH(int, role);

  QAccessibleInterface* iface = accessible(windows_->window(window));
  QCOMPARE(int(iface->role()), role);
  QCOMPARE(iface->text(QAccessible::Name), title);
  QVERIFY(iface->childCount() > 0);
  QVERIFY(!iface->state().invisible);
}

// The drive shown is the list's value, its drives are the items of the list it drops down, and
// a screen reader can open that list.
void TestAccessibility::driveListIsADropDown() {
  auto* drives = child<QComboBox>(&windows_->main, "Drive1");
  QAccessibleInterface* iface = accessible(drives);
  QVERIFY(!drives->currentText().isEmpty());
  QCOMPARE(iface->text(QAccessible::Value), drives->currentText());

  QCOMPARE(iface->childCount(), 1);
  QAccessibleInterface* items = iface->child(0);
  QVERIFY(items != nullptr);
  QCOMPARE(items->object(), drives->view());
  QCOMPARE(iface->indexOfChild(items), 0);
  QCOMPARE(items->role(), QAccessible::List);

  QAccessibleActionInterface* actions = iface->actionInterface();
  QVERIFY(actions != nullptr);
  QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  QVERIFY(iface->state().expandable);
  QVERIFY(!iface->state().expanded);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  QTRY_VERIFY(drives->view()->isVisible());
  QVERIFY(iface->state().expanded);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  QTRY_VERIFY(!drives->view()->isVisible());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
