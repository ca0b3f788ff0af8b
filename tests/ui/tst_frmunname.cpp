// SPDX-License-Identifier: GPL-3.0-or-later
// The failure window against the real core: its controls as laid out, the failures of real
// batches appended to its list, Save list through the shared file dialog, and OK, Escape and
// the close box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "forms/unnameform.h"
#include "frmShownames.h"
#include "frmUnname.h"
#include "twips.h"
#include "uitest.h"
#include "views.h"

using quorbix::ui::frmUnname;

using quorbix::DialogKind;
using quorbix::ui::twips;

namespace {

// Extends the shared test session with the two ways these tests reach the failure window: open()
// hands it lines directly, while runBatch() goes through the confirmation window and lets real
// renames fail. Inside this file the name hides the base type it extends.
struct Session : quorbix::uitest::Session {
  // Gives the owner a fixed place and size, because windowProperties() measures the failure
  // window's centre against the owner's.
  Session() { owner.setGeometry(120, 60, 560, 420); }

  // What the rename execution does after a batch with failures: the lines of "unnameable"
  // go into the window's list, then the window is shown.
  frmUnname* open(const QByteArray& unnameable) {
    // The same bytes go both to disk and, split up below, into the list. Tests can then check the
    // file on its own: saveList() expects it unchanged, keys() expects OK to remove it.
    write(file("unnameable"), unnameable);
    std::vector<std::string> lines;
    for (const QByteArray& line : unnameable.split('\n')) {
      // Splitting "a.txt > 1.txt\r\n" at '\n' gives "a.txt > 1.txt\r" and an empty piece: the
      // first loses its '\r', the second is dropped. A last line without a line end, such as "c >
      // d", has nothing to chop and is kept whole.
      if (!line.isEmpty()) lines.push_back(line.chopped(line.endsWith('\r') ? 1 : 0).toStdString());
    }
    // The second argument carries the reasons, one per line; left empty here, it means no line has
    // one. longEntriesReadInFull() passes reasons itself.
    core.forms().showFailures(lines, {});
    return windows.unname();
  }

  // A whole batch confirmed in the confirmation window.
  void runBatch(const QByteArray& renlist) {
    // showrenlist() builds the confirmation window from this file, so it must be written first.
    // The click on cmdOk then carries out the renames.
    write(file("renlist"), renlist);
    core.showrenlist();
    QTest::mouseClick(windows.shownames()->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
  }
};

using quorbix::uitest::child;
using quorbix::uitest::flushDeletes;
QStringList entries(QListWidget* list) { return quorbix::uitest::listTexts(list); }

using quorbix::uitest::answerNext;

// A line far wider than the list, in any font.
QString longLine() {
  return QStringLiteral(
      "a holiday picture whose name goes on and on, far past the right edge of "
      "the list of failures.jpg > 1.jpg");
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls each slot ending in _data first,
// to supply the rows for the test it is named after. The session member comes from the base class.
class TestFrmUnname : public quorbix::uitest::SessionTest<Session> {
  Q_OBJECT

 private slots:
  void controls_data();
  void controls();
  void windowProperties();
  void batchFailuresAreAppended();
  void saveList_data();
  void saveList();
  void saveListCancelled();
  void saveUndoLoadsNoFailureWindow();
  void keys_data();
  void keys();
  void longEntriesReadInFull_data();
  void longEntriesReadInFull();
  void laterLongEntriesReadInFull();
};

// The rectangles are x, y, width and height in twips. The columns are shared by three kinds of
// control, so controls() ignores some cells: the caption of List1 and the access keys of List1 and
// Label1 are placeholders.
void TestFrmUnname::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twipsRect");
  QTest::addColumn<QString>("tooltip");
  QTest::addColumn<QKeySequence>("accessKey");

  const QString listTip(
      "Show here are the files that could not be renamed, for whatever reason (see the 'Readme "
      "for more info)");
  QTest::newRow("List1") << "List1" << QString() << QRect(120, 480, 3015, 1620) << listTip
                         << QKeySequence();
  QTest::newRow("Label1") << "Label1"
                          << "These could not be renamed:" << QRect(120, 120, 3135, 375) << listTip
                          << QKeySequence();
  QTest::newRow("cmdOk") << "cmdOk"
                         << "&OK" << QRect(120, 2280, 855, 375) << "This is an 'OK' button."
                         << QKeySequence("Alt+O");
  QTest::newRow("cmdSave") << "cmdSave"
                           << "&Save list" << QRect(2280, 2280, 855, 375)
                           << "Use this to save the list of unrenamed files."
                           << QKeySequence("Alt+S");
  // The ampersand stands before the letter that becomes the access key, so "Read&Me" answers to
  // Alt+M and not Alt+R. QPushButton::text() returns the ampersand too, which is why the expected
  // captions contain it.
  QTest::newRow("cmdHelp") << "cmdHelp"
                           << "Read&Me" << QRect(1200, 2280, 855, 375)
                           << "Click me to refer to the 'Readme'." << QKeySequence("Alt+M");
}

void TestFrmUnname::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twipsRect);
  QFETCH(QString, tooltip);
  QFETCH(QKeySequence, accessKey);

  // Built directly and never shown, so no failures have been added and the list must still be
  // empty when it is checked below.
  frmUnname window(session->core.forms().unnameUses(), &session->owner);
  auto* control = window.findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  // Each of the four numbers is converted on its own, so the expected width is the converted width
  // and not the distance between two converted edges.
  QCOMPARE(control->geometry(), QRect(twips(twipsRect.x()), twips(twipsRect.y()),
                                      twips(twipsRect.width()), twips(twipsRect.height())));
  QCOMPARE(control->toolTip(), tooltip);
  // isVisible() would be false for every control here, since the window itself is not shown.
  // isVisibleTo() asks whether the control would appear once the window does.
  QVERIFY(control->isVisibleTo(&window));

  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->shortcut(), accessKey);
    QCOMPARE(button->font(), window.font());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->font().pointSizeF(), 9.75);
    QVERIFY(label->font().bold());
    QVERIFY(!label->font().italic());
  } else {
    auto* list = qobject_cast<QListWidget*>(control);
    QVERIFY(list != nullptr);
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    // Sorting would break the order in which failures arrived; batchFailuresAreAppended() relies
    // on zeta.txt staying ahead of alpha.txt.
    QVERIFY(!list->isSortingEnabled());
  }
}

void TestFrmUnname::windowProperties() {
  frmUnname* window = session->open("a > b\r\n");
  QVERIFY(QTest::qWaitForWindowExposed(window));

  QCOMPARE(window->windowTitle(), QStringLiteral("Files not renamed:"));
  QCOMPARE(window->size(), QSize(twips(3285), twips(2730)));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  QCOMPARE(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  // Qt::Dialog includes the bit of Qt::Window, so testing flags & Qt::Dialog would succeed for an
  // ordinary window as well. Masking out the type and comparing it whole tells them apart.
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  // A dialog owned by the main window, so it stays out of the taskbar.
  QCOMPARE(window->parentWidget(), &session->owner);
  QVERIFY(!window->isModal());

  // QImage comparison takes the pixel format into account, so both sides are brought to ARGB32
  // before they are compared.
  const QImage icon =
      window->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  QCOMPARE(icon, QImage(":/icons/unname.png").convertToFormat(QImage::Format_ARGB32));
  QVERIFY(icon != QImage(":/icons/quorbix.png").convertToFormat(QImage::Format_ARGB32));

  const QPoint offset = window->frameGeometry().center() - session->owner.frameGeometry().center();
  // Halving odd sizes and placing the frame can shift the centre by a pixel. The sum of both
  // distances may reach 2: an offset of (1, 1) passes, (2, 1) does not.
  QVERIFY2(offset.manhattanLength() <= 2, "the window opens centred on its owner");

  QCOMPARE(window->focusWidget(), child<QWidget>(window, "List1"));
  // A default button would be pressed by Enter from elsewhere in the window, and the row "Enter on
  // the list does nothing" in keys_data() depends on that not happening.
  for (auto* button : window->findChildren<QPushButton*>()) {
    QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
  }
  QStringList chain;
  QWidget* w = child<QWidget>(window, "List1");
  // The focus chain is a ring, so the walk ends when it is back at List1; the test comes after the
  // step because it also starts there. Widgets that Tab skips, such as labels, are passed over
  // without being recorded.
  do {
    if (w->focusPolicy() & Qt::TabFocus) chain.append(w->objectName());
    w = w->nextInFocusChain();
  } while (w != child<QWidget>(window, "List1"));
  QCOMPARE(chain, QStringList({"List1", "cmdOk", "cmdSave", "cmdHelp"}));
}

// The rename execution fills the list from "unnameable" after each batch with failures and
// never clears it, so a window still open shows the earlier lines a second time.
void TestFrmUnname::batchFailuresAreAppended() {
  Session::write(session->file("unnameable"), "old.txt > o.txt\r\n");  // from an earlier run
  // None of the files named exists in the session's folder, so every rename fails and its line is
  // added to "unnameable" after the one already there.
  session->runBatch("zeta.txt > 1.txt\r\nalpha.txt > 2.txt\r\n");
  QPointer<frmUnname> window = session->windows.unname();
  QVERIFY(window != nullptr);
  QVERIFY(window->isVisible());
  auto* list = child<QListWidget>(window, "List1");
  const QStringList first{"old.txt > o.txt", "zeta.txt > 1.txt", "alpha.txt > 2.txt"};
  QCOMPARE(entries(list), first);

  session->runBatch("gone.txt > 3.txt\r\n");
  QCOMPARE(session->windows.unname(), window);
  // The second batch leaves four lines in the file, and all four are appended to the three already
  // shown, giving seven entries: the first three twice, then gone.txt.
  QCOMPARE(entries(list), first + first + QStringList{"gone.txt > 3.txt"});
  QCOMPARE(Session::read(session->file("unnameable")),
           QByteArray("old.txt > o.txt\r\nzeta.txt > 1.txt\r\nalpha.txt > 2.txt\r\n"
                      "gone.txt > 3.txt\r\n"));
}

void TestFrmUnname::saveList_data() {
  QTest::addColumn<QByteArray>("unnameable");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QByteArray>("existing");  // empty: the target does not exist yet
  QTest::addColumn<QByteArray>("saved");

  QTest::newRow("new file") << QByteArray("a.txt > 1.txt\r\nb.txt > 2.txt\r\n") << "fails.txt"
                            << QByteArray() << QByteArray("a.txt > 1.txt\r\nb.txt > 2.txt\r\n");
  QTest::newRow("existing file replaced")
      << QByteArray("a.txt > 1.txt\r\n") << "fails.txt"
      << QByteArray("a much longer earlier list\r\nof two lines\r\n")
      << QByteArray("a.txt > 1.txt\r\n");
  QTest::newRow("name kept as chosen, no extension added")
      << QByteArray("x > y\r\n") << "Fails" << QByteArray() << QByteArray("x > y\r\n");
  // The list holds lines without their ends, and saving writes CR LF after each one, so the last
  // line gains an ending that the source file did not have.
  QTest::newRow("last line without line end")
      << QByteArray("a > b\r\nc > d") << "out" << QByteArray() << QByteArray("a > b\r\nc > d\r\n");
}

void TestFrmUnname::saveList() {
  QFETCH(QByteArray, unnameable);
  QFETCH(QString, target);
  QFETCH(QByteArray, existing);
  QFETCH(QByteArray, saved);

  // A folder of its own lets the test list it afterwards and find exactly the target, which shows
  // that no extension was added and no second file left behind.
  QDir(session->path()).mkdir("chosen");
  const QString path = session->path() + "/chosen/" + target;
  if (!existing.isEmpty()) Session::write(path, existing);
  // The directory list shows the folder the list is saved in.
  session->view.dir = QFile::encodeName(session->path() + "/chosen").toStdString();
  frmUnname* window = session->open(unnameable);
  QVERIFY(QTest::qWaitForWindowExposed(window));

  QList<QFileDialog::AcceptMode> asked;
  QString openedIn;
  QWidget* over = nullptr;
  // The answer must be arranged before the click on cmdSave: the dialog is modal, so the click
  // does not return until the dialog has been closed.
  answerNext<QFileDialog>([&](QFileDialog* dialog) {
    asked.append(dialog->acceptMode());
    openedIn = dialog->directory().absolutePath();
    over = dialog->parentWidget();
    dialog->selectFile(path);
    // The dialog asks before it lets an existing file be chosen for saving.
    if (!existing.isEmpty()) {
      // Arranged before accept() for the same reason, as the question about replacing the file is
      // asked from inside that call.
      answerNext<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    }
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs, with its check for an existing file.
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
  });
  QTest::mouseClick(child<QPushButton>(window, "cmdSave"), Qt::LeftButton);

  QCOMPARE(asked, QList<QFileDialog::AcceptMode>{QFileDialog::AcceptSave});
  QCOMPARE(session->dialogs.dialogs, std::vector<DialogKind>{DialogKind::Save});
  QCOMPARE(openedIn, session->path() + "/chosen");
  QCOMPARE(over, window);
  QCOMPARE(Session::read(path), saved);
  QCOMPARE(QDir(session->path() + "/chosen").entryList(QDir::Files), QStringList{target});
  QCOMPARE(session->dialogs.boxes.size(), std::size_t{1});
  QCOMPARE(session->dialogs.boxes[0].title, std::string("SAVED"));
  QCOMPARE(QString::fromStdString(session->dialogs.boxes[0].prompt), "data saved to " + path);
  QVERIFY(window->isVisible());
  QCOMPARE(Session::read(session->file("unnameable")), unnameable);
}

void TestFrmUnname::saveListCancelled() {
  frmUnname* window = session->open("a > b\r\n");
  // Taken after open() has written "unnameable", so that file is in both listings and only a file
  // created by the cancelled save could make them differ.
  const QStringList before = QDir(session->path()).entryList(QDir::Files);

  answerNext<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  QTest::mouseClick(child<QPushButton>(window, "cmdSave"), Qt::LeftButton);
  QCOMPARE(session->dialogs.dialogs, std::vector<DialogKind>{DialogKind::Save});
  QVERIFY(session->dialogs.boxes.empty());
  QCOMPARE(QDir(session->path()).entryList(QDir::Files), before);
  QVERIFY(window->isVisible());
}

// Save Undo before any batch has failed needs no failure window: its dialog stands over the
// main window, and no failure window is loaded.
void TestFrmUnname::saveUndoLoadsNoFailureWindow() {
  QString title;
  // Starts as true so that the test fails if the dialog never appears and the callback never sets
  // it.
  bool loaded = true;
  QWidget* over = nullptr;
  answerNext<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    loaded = session->windows.unname() != nullptr;
    over = dialog->parentWidget();
    dialog->reject();
  });
  session->core.cmdSaveUndo_Click();

  QCOMPARE(title, QStringLiteral("SAVE UNNAMEABLE FILES"));
  QVERIFY(!loaded);
  QCOMPARE(over, &session->owner);
  QVERIFY(!session->core.forms().unnameLoaded());
  QVERIFY(session->windows.unname() == nullptr);
}

void TestFrmUnname::keys_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("readme");
  QTest::addColumn<bool>("stillOpen");
  QTest::addColumn<bool>("unnameableKept");

  QTest::newRow("Escape presses ReadMe") << "escape" << true << true << true;
  QTest::newRow("Alt+M") << "alt+m" << true << true << true;
  QTest::newRow("Enter on ReadMe") << "enter on cmdHelp" << true << true << true;
  QTest::newRow("Enter on the list does nothing") << "enter on List1" << false << true << true;
  QTest::newRow("Enter on OK") << "enter on cmdOk" << false << false << false;
  QTest::newRow("OK clicked") << "click cmdOk" << false << false << false;
  QTest::newRow("Alt+O") << "alt+o" << false << false << false;
  QTest::newRow("close box keeps unnameable") << "close box" << false << false << true;
}

void TestFrmUnname::keys() {
  QFETCH(QString, how);
  QFETCH(bool, readme);
  QFETCH(bool, stillOpen);
  QFETCH(bool, unnameableKept);

  const QByteArray lines("a.txt > 1.txt\r\n");
  // OK and the close box may destroy the window, and a QPointer then turns null where a plain
  // pointer would dangle.
  QPointer<frmUnname> window = session->open(lines);
  QVERIFY(QTest::qWaitForWindowActive(window));

  if (how == "escape") {
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
  } else if (how.startsWith("enter on ")) {
    // "enter on " is nine characters long, so the rest of the row's text is the object name:
    // "enter on cmdHelp" gives "cmdHelp".
    QWidget* target = window->findChild<QWidget*>(how.mid(9));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
  } else if (how == "click cmdOk") {
    QTest::mouseClick(child<QPushButton>(window, "cmdOk"), Qt::LeftButton);
  } else if (how.startsWith("alt+")) {
    // An access key presses its button at once and lets it go, clicked, a moment later.
    auto* button = child<QPushButton>(window, how == "alt+m" ? "cmdHelp" : "cmdOk");
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(window->focusWidget(), how == "alt+m" ? Qt::Key_M : Qt::Key_O, Qt::AltModifier);
    QVERIFY(clicked.wait(2000));
  } else {
    window->close();
  }

  QCOMPARE(session->dialogs.started.size(), std::size_t(readme ? 1 : 0));
  // Checked before flushDeletes() because the core must count the window as unloaded at once,
  // while the widget may linger until its deferred deletion runs.
  QCOMPARE(session->core.forms().unnameLoaded(), stillOpen);
  flushDeletes();
  QCOMPARE(!window.isNull() && window->isVisible(), stillOpen);
  QCOMPARE(QFile::exists(session->file("unnameable")), unnameableKept);
  if (unnameableKept) QCOMPARE(Session::read(session->file("unnameable")), lines);
}

void TestFrmUnname::longEntriesReadInFull_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("why");  // the reason the rename failed, where known
  QTest::addColumn<bool>("wide");

  const QString why = QStringLiteral("A file named 1.jpg already exists.");
  QTest::newRow("long line: its text as tooltip") << longLine() << QString() << true;
  QTest::newRow("long line with its reason: the reason, then the text")
      << longLine() << why << true;
  QTest::newRow("short line: no tooltip") << "a.jpg > 1.jpg" << QString() << false;
  QTest::newRow("short line with its reason: the reason alone") << "a.jpg > 1.jpg" << why << false;
}

// A failed line wider than the list is not cut off: the list scrolls sideways to its end, and
// the line's tooltip holds its whole text. The line under test comes first: the last one is
// short, so the scroll range cannot come from the last row alone.
void TestFrmUnname::longEntriesReadInFull() {
  QFETCH(QString, line);
  QFETCH(QString, why);
  QFETCH(bool, wide);

  session->core.forms().showFailures({line.toStdString(), "z.jpg > 2.jpg"},
                                     {why.toStdString(), std::string()});
  frmUnname* window = session->windows.unname();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();  // the list lays its rows out
  auto* list = child<QListWidget>(window, "List1");
  QCOMPARE(entries(list), (QStringList{line, "z.jpg > 2.jpg"}));

  QCOMPARE(list->geometry(), QRect(twips(120), twips(480), twips(3015), twips(1620)));
  QCOMPARE(window->size(), QSize(twips(3285), twips(2730)));
  quorbix::uitest::verifyFirstEntryReadInFull(list, line, why, wide);
}

// The lines of a later batch join a window already open: long ones among them scroll too, each
// with its whole text as tooltip, after its reason where it has one.
void TestFrmUnname::laterLongEntriesReadInFull() {
  frmUnname* window = session->open("a.jpg > 1.jpg\r\n");
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();
  auto* list = child<QListWidget>(window, "List1");
  // With only a short entry there is nothing to scroll, so the range measured at the end must come
  // from the lines added below.
  QCOMPARE(list->horizontalScrollBar()->maximum(), 0);

  const QString why = QStringLiteral("A file named 1.jpg already exists.");
  // The prefix makes this the widest entry and tells it apart from the one with a reason, so the
  // last check measures against the longest text.
  const QString unexplained = "old " + longLine();
  session->core.forms().frmUnname().view().addItems(
      {longLine().toStdString(), unexplained.toStdString(), "z.jpg > 2.jpg"},
      {why.toStdString(), std::string(), std::string()});
  QCoreApplication::processEvents();
  QCOMPARE(entries(list), (QStringList{"a.jpg > 1.jpg", longLine(), unexplained, "z.jpg > 2.jpg"}));
  QCOMPARE(list->item(0)->toolTip(), QString());
  QCOMPARE(list->item(1)->toolTip(), why + "\n" + longLine());
  QCOMPARE(list->item(2)->toolTip(), unexplained);
  QCOMPARE(list->item(3)->toolTip(), QString());
  // The largest scroll offset plus the visible width is how far the list can reach. For a text 500
  // pixels wide in a 200 pixel viewport, the maximum must be at least 300.
  QVERIFY(list->horizontalScrollBar()->maximum() + list->viewport()->width() >=
          list->fontMetrics().horizontalAdvance(unexplained));
}

QTEST_MAIN(TestFrmUnname)
#include "tst_frmunname.moc"
