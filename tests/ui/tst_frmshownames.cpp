// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation window against the real core: its controls as laid out, the list and labels
// its load fills from "renlist", Remove from list, and the two ways out (CANCEL and OK).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "forms/shownamesform.h"
#include "frmShownames.h"
#include "frmUnname.h"
#include "twips.h"
#include "uitest.h"

using quorbix::ui::frmShownames;
using quorbix::ui::frmUnname;

using quorbix::ui::twips;

namespace {

// A session whose batch directory is "Photos" inside the temporary directory.
struct Session : quorbix::uitest::Session {
  // The folder is made before the core is pointed at it, so tests can write files there at once.
  // The capital P matters: removeThenOk expects the path in lower case.
  Session() {
    QDir(path()).mkdir(QStringLiteral("Photos"));
    core.setBatchDir(batchDir().toStdString());
  }

  // The trailing slash is part of the value: makeFiles() appends bare file names to it, and the
  // sentence checked in removeThenOk ends with it.
  QString batchDir() const { return file(QStringLiteral("Photos/")); }

  // Opens the window the way the Rename command does: load, then show.
  frmShownames* open(const QByteArray& renlist) {
    // The file must be on disk before showrenlist(), because the load fills the list from it. An
    // empty array still writes a file, which gives a window with an empty list.
    write(file(QStringLiteral("renlist")), renlist);
    core.showrenlist();
    return windows.shownames();
  }

  // Raw bytes are returned, so tests compare the line ends and the order of the lines exactly.
  QByteArray renlist() const { return read(file(QStringLiteral("renlist"))); }
  void makeFiles(const QStringList& names) const {
    for (const QString& name : names) write(batchDir() + name, name.toUtf8());
  }
  // Sorting by name gives a fixed order, whatever order the file system lists in, so the result
  // can be compared with a literal list.
  QStringList batchListing() const { return QDir(batchDir()).entryList(QDir::Files, QDir::Name); }
};

using quorbix::uitest::child;
using quorbix::uitest::flushDeletes;
QStringList entries(QListWidget* list) { return quorbix::uitest::listTexts(list); }

// Ctrl toggles one row and leaves the others alone, so repeated calls build up a selection. The
// click goes to the viewport because visualItemRect() gives viewport coordinates. Callers first
// wait until the window is exposed.
void ctrlClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->item(row)).center());
}

// An access key presses its button the way a click of the mouse does, and the click itself
// follows a moment later; this waits for it.
void pressAccessKey(QWidget* window, Qt::Key key, const char* button) {
  // The spy is connected before the key is sent, so the click cannot be missed. A failed check
  // here returns from this helper only; the calling test runs on, already marked as failed.
  QSignalSpy clicked(child<QPushButton>(window, button), &QAbstractButton::clicked);
  // Qt matches shortcuts in the active window, so callers wait with qWaitForWindowActive() first;
  // mere exposure is not enough. The key goes to whichever widget has the focus, not to the button
  // itself.
  QTest::keyClick(window->focusWidget(), key, Qt::AltModifier);
  QVERIFY(clicked.wait(2000));
}

// Deletes what the core unloaded with deleteLater().

}  // namespace

// Qt Test runs the private slots in the order declared. Where a slot has a partner ending in
// _data, the partner fills a table and the slot runs once for each row. The tests reach their
// files, core and windows through the inherited session.
class TestFrmShownames : public quorbix::uitest::SessionTest<Session> {
  Q_OBJECT

 private slots:
  void controls_data();
  void controls();
  void windowProperties();
  void listsRenlistSorted_data();
  void listsRenlistSorted();
  void countLabel();
  void directoryLabel_data();
  void directoryLabel();
  void extendedSelection();
  void removeThenOk_data();
  void removeThenOk();
  void cancelRenamesNothing_data();
  void cancelRenamesNothing();
  void okRenames_data();
  void okRenames();
  void readmeKeepsWindowOpen();
  void failuresForeseenAndExplained();
  void longEntriesReadInFull_data();
  void longEntriesReadInFull();
  void removingTheLongEntryEndsTheScroll();
};

void TestFrmShownames::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("twipsRect");
  QTest::addColumn<QString>("tooltip");
  QTest::addColumn<qreal>("points");  // 0: the window's font
  QTest::addColumn<bool>("italic");
  QTest::addColumn<bool>("selfSizing");
  QTest::addColumn<QKeySequence>("accessKey");

  // The rectangle holds x, y, width and height in twips, and controls() converts them. For
  // self-sizing labels only x and y are compared. The access key is compared for buttons only.
  auto row = [](const char* name, const QString& caption, QRect r, const QString& tip, qreal points,
                bool italic, bool selfSizing, const char* key = "") {
    QTest::newRow(name) << QString::fromLatin1(name) << caption << r << tip << points << italic
                        << selfSizing << QKeySequence(QString::fromLatin1(key));
  };
  row("cmdOk", "&OK", QRect(120, 3120, 735, 375), "Click me to rename the files !", 0, false, false,
      "Alt+O");
  // Load leaves this caption alone, as countLabel checks. Remove from list replaces it with a
  // whole sentence, as removeThenOk checks.
  row("Label1", "files in:", QRect(1560, 30, 630, 195), "You are reading a tool-tip text.", 8.25,
      false, true);
  row("Label2", "ARE YOU SURE ???", QRect(120, 2640, 3135, 375), "Are you sure ?", 13.5, true,
      false);
  row("cmdCancel", "&CANCEL", QRect(1080, 3120, 855, 375),
      "Click me, and no changes will be made to the files !", 0, false, false, "Alt+C");
  row("List1", QString(), QRect(120, 720, 3975, 1815),
      "Seen here are the names of the files you selected, and how they will be renamed.", 0, false,
      false);
  row("cmdRemove", "&Remove from list", QRect(3240, 3000, 855, 495),
      "Select the files in the list that you don't want renamed, then click me !", 0, false, false,
      "Alt+R");
  row("Label3", "PATH", QRect(120, 360, 3960, 255), "This shows the path of the selected files.",
      8.25, false, false);
  row("Label4", "Selected", QRect(120, 30, 765, 195), "Ditty-deedoodoodeedoodoo...", 8.25, false,
      true);
  // A caption from the design: load overwrites it with the number of selected files.
  row("Label5", "50", QRect(960, 30, 225, 195),
      "This will show how many files you've selected to rename.", 8.25, false, true);
  // The access key is M, since Alt+R already belongs to cmdRemove.
  row("cmdHelp", "Read&Me", QRect(2160, 3120, 855, 375), "Click me to refer to the 'Readme'.", 0,
      false, false, "Alt+M");
}

// The window as built, before any load has written its captions.
void TestFrmShownames::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twipsRect);
  QFETCH(QString, tooltip);
  QFETCH(qreal, points);
  QFETCH(bool, italic);
  QFETCH(bool, selfSizing);
  QFETCH(QKeySequence, accessKey);

  // Built directly rather than through open(), so no load runs. The window lives on the stack and
  // is destroyed before its owner, which therefore never deletes it.
  frmShownames window(session->core.forms().shownamesUses(), &session->owner);
  auto* control = window.findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));

  // Each number is converted on its own, so the expected width is twips(width) and not the
  // difference between two converted edges.
  const QRect designed(twips(twipsRect.x()), twips(twipsRect.y()), twips(twipsRect.width()),
                       twips(twipsRect.height()));
  // The size of such a label follows its font and caption, so only its corner can be taken from
  // the design; the size must match its own hint.
  if (selfSizing) {
    QCOMPARE(control->pos(), designed.topLeft());
    QCOMPARE(control->size(), control->sizeHint());
  } else {
    QCOMPARE(control->geometry(), designed);
  }
  QCOMPARE(control->toolTip(), tooltip);
  // The window is never shown in this test, so isVisible() would be false. This asks whether the
  // control would appear if the window did.
  QVERIFY(control->isVisibleTo(&window));
  QVERIFY(control->isEnabled());

  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->shortcut(), accessKey);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    // Plain text keeps characters such as < in a path from being read as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);
  } else {
    QVERIFY(qobject_cast<QListWidget*>(control) != nullptr);
  }

  // Each row with its own point size expects bold as well, though the table has no column for it.
  // With 0 the whole font must equal the window's, and the italic column is not read.
  if (points > 0) {
    QCOMPARE(control->font().pointSizeF(), points);
    QVERIFY(control->font().bold());
    QCOMPARE(control->font().italic(), italic);
  } else {
    QCOMPARE(control->font(), window.font());
  }
}

void TestFrmShownames::windowProperties() {
  frmShownames* window = session->open(QByteArray());
  QVERIFY(window != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(window));

  QCOMPARE(window->windowTitle(), QStringLiteral("SHOW NAMES"));
  QCOMPARE(window->size(), QSize(twips(4200), twips(3660)));
  // Equal minimum and maximum sizes are what stop the user from resizing the window.
  QCOMPARE(window->minimumSize(), window->maximumSize());
  const Qt::WindowFlags flags = window->windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!window->isModal());
  QCOMPARE(window->windowModality(), Qt::NonModal);
  QCOMPARE(window->parentWidget(), &session->owner);
  // QImage equality takes in size and pixel format, so both sides are brought to ARGB32 first.
  QCOMPARE(window->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
           QImage(QStringLiteral(":/icons/quorbix.png")).convertToFormat(QImage::Format_ARGB32));

  // The length is |dx| + |dy|. The centre of a rectangle is rounded to whole pixels, so an offset
  // of one pixel each way (1 + 1 = 2) passes, while 2 and 1 fails.
  const QPoint offset = window->frameGeometry().center() - session->owner.frameGeometry().center();
  QVERIFY2(offset.manhattanLength() <= 2, "the window opens centred on its owner");

  // The Enter and Escape tests rely on this: they send their key to focusWidget() and mean the OK
  // button.
  QCOMPARE(window->focusWidget(), child<QPushButton>(window, "cmdOk"));
  QVERIFY(child<QPushButton>(window, "cmdOk")->isDefault());

  QStringList chain;
  QWidget* w = child<QWidget>(window, "cmdOk");
  // The focus chain is a ring that also holds widgets Tab skips, such as the labels, so the policy
  // filters them out. The test comes at the end of the loop because the walk starts on the widget
  // that ends it.
  do {
    if (w->focusPolicy() & Qt::TabFocus) chain.append(w->objectName());
    w = w->nextInFocusChain();
  } while (w != child<QWidget>(window, "cmdOk"));
  QCOMPARE(chain, QStringList({"cmdOk", "cmdCancel", "List1", "cmdRemove", "cmdHelp"}));

  auto* list = child<QListWidget>(window, "List1");
  QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  // The widget does not sort by itself, so the order that listsRenlistSorted expects must come
  // from the code that fills the list.
  QVERIFY(!list->isSortingEnabled());
  QCOMPARE(child<QLabel>(window, "Label2")->palette().color(QPalette::WindowText),
           QColor(255, 0, 0));
}

void TestFrmShownames::listsRenlistSorted_data() {
  QTest::addColumn<QByteArray>("renlist");
  QTest::addColumn<QStringList>("shown");

  QTest::newRow("two lines, second first")
      << QByteArray("b.txt > 2.txt\r\na.txt > 1.txt\r\n")
      << QStringList{"Rename a.txt > 1.txt", "Rename b.txt > 2.txt"};
  // A plain byte comparison would put B (0x42) before a (0x61) and show B first. The expected
  // order a, B, c needs a comparison that ignores case.
  QTest::newRow("capitals sort with their small letters")
      << QByteArray("B.txt > x2.txt\r\nc.txt > x3.txt\r\na.txt > x1.txt\r\n")
      << QStringList{"Rename a.txt > x1.txt", "Rename B.txt > x2.txt", "Rename c.txt > x3.txt"};
  QTest::newRow("last line without line end")
      << QByteArray("z.jpg > 1.jpg\r\ny.jpg > 2.jpg")
      << QStringList{"Rename y.jpg > 2.jpg", "Rename z.jpg > 1.jpg"};
  // No bytes must give no rows, not a single row reading "Rename ".
  QTest::newRow("empty renlist") << QByteArray() << QStringList();
}

void TestFrmShownames::listsRenlistSorted() {
  QFETCH(QByteArray, renlist);
  QFETCH(QStringList, shown);

  frmShownames* window = session->open(renlist);
  QCOMPARE(entries(child<QListWidget>(window, "List1")), shown);
  QVERIFY(window->isVisible());
}

void TestFrmShownames::countLabel() {
  // The number differs on purpose from the single entry in renlist: the label must show the core's
  // count of selected files, not the number of rows.
  session->core.state().selected = 12;
  frmShownames* window = session->open(QByteArray("a > b\r\n"));
  auto* count = child<QLabel>(window, "Label5");
  // The number is written with a space before it, so 12 becomes " 12"; removeThenOk expects " 3"
  // in the same way.
  QCOMPARE(count->text(), QStringLiteral(" 12"));
  // The label sizes itself to its new caption from the same top left corner.
  QCOMPARE(count->pos(), QPoint(twips(960), twips(30)));
  QCOMPARE(count->size(), count->sizeHint());
  QCOMPARE(child<QLabel>(window, "Label4")->text(), QStringLiteral("Selected"));
  QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("files in:"));
}

void TestFrmShownames::directoryLabel_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("shown");

  // Over 20 characters, the path is put in lower case and gets a space after the 20th. Here
  // "/photos/holiday/" is 16 characters and "day1" makes 20, so "2/" follows the space.
  QTest::newRow("22 characters: lower case, split after the 20th") << "/Photos/Holiday/Day12/"
                                                                   << "/photos/holiday/day1 2/";
  // The limit itself: "/Photos/" is 8 characters and "Holiday2020/" is 12, 20 in all, so neither
  // the space nor the lower case applies. The next row is one character longer and gets both.
  QTest::newRow("exactly 20 characters: unchanged, capitals kept") << "/Photos/Holiday2020/"
                                                                   << "/Photos/Holiday2020/";
  QTest::newRow("21 characters: the final slash after the space") << "/Photos/Holiday20201/"
                                                                  << "/photos/holiday20201 /";
  QTest::newRow("root") << "/"
                        << "/";
}

void TestFrmShownames::directoryLabel() {
  QFETCH(QString, path);
  QFETCH(QString, shown);

  // The directory is set before the window opens, since load writes the label. The test creates
  // none of these directories; it reads only the caption and its place.
  session->core.setBatchDir(path.toStdString());
  frmShownames* window = session->open(QByteArray());
  auto* label = child<QLabel>(window, "Label3");
  QCOMPARE(label->text(), shown);
  QCOMPARE(label->geometry(), QRect(twips(120), twips(360), twips(3960), twips(255)));
}

void TestFrmShownames::extendedSelection() {
  frmShownames* window = session->open(QByteArray("a > 1\r\nb > 2\r\nc > 3\r\nd > 4\r\n"));
  QVERIFY(QTest::qWaitForWindowExposed(window));
  auto* list = child<QListWidget>(window, "List1");
  auto at = [&](int row) { return list->visualItemRect(list->item(row)).center(); };

  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(2));
  // The click on row 0 selects it and Shift extends the selection to row 2. The two Ctrl clicks
  // then take row 1 out and add row 3, leaving 0, 2, 3. The comparison is sensitive to order, so
  // selectedRows() must return ascending rows.
  QCOMPARE(window->selectedRows(), std::vector<int>({0, 1, 2}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at(3));
  QCOMPARE(window->selectedRows(), std::vector<int>({0, 2, 3}));
}

void TestFrmShownames::removeThenOk_data() {
  QTest::addColumn<QByteArray>("renlist");
  // These numbers are rows of the sorted list, not lines of renlist.
  QTest::addColumn<QList<int>>("remove");
  QTest::addColumn<QByteArray>("rewritten");
  QTest::addColumn<int>("count");
  QTest::addColumn<QStringList>("renamed");  // the batch directory after OK

  // Even with nothing selected, the button rewrites renlist, now in the order of the list.
  QTest::newRow("nothing selected: rewritten in list order")
      << QByteArray("b.txt > 2.txt\r\na.txt > 1.txt\r\n") << QList<int>{}
      << QByteArray("a.txt > 1.txt\r\nb.txt > 2.txt\r\n") << 2 << QStringList{"1.txt", "2.txt"};
  // The list shows A.txt, b.txt, c.txt as rows 0, 1 and 2, though the file begins with c.txt.
  // Removing 0 and 2 leaves b.txt, the only file OK renames; the other two keep their names.
  QTest::newRow("first and last of three removed")
      << QByteArray("c.txt > 3.txt\r\nA.txt > 1.txt\r\nb.txt > 2.txt\r\n") << QList<int>{0, 2}
      << QByteArray("b.txt > 2.txt\r\n") << 1 << QStringList{"2.txt", "A.txt", "c.txt"};
  QTest::newRow("every entry removed: OK renames nothing")
      << QByteArray("b.txt > 2.txt\r\na.txt > 1.txt\r\n") << QList<int>{0, 1} << QByteArray() << 0
      << QStringList{"a.txt", "b.txt"};
}

void TestFrmShownames::removeThenOk() {
  QFETCH(QByteArray, renlist);
  QFETCH(QList<int>, remove);
  QFETCH(QByteArray, rewritten);
  QFETCH(int, count);
  QFETCH(QStringList, renamed);

  // The same value serves each row, so it can differ from the number of entries left. With one
  // entry left, Label1 says "Selected 1 files" while Label5 still shows " 3".
  session->core.state().selected = 3;
  for (const QByteArray& line : renlist.split('\n')) {
    // The split leaves an empty piece after the final line end, which is skipped. The old name is
    // taken up to the first space, so "b.txt > 2.txt" gives b.txt; names in this table must
    // contain no spaces.
    if (!line.isEmpty()) session->makeFiles({QString::fromUtf8(line.left(line.indexOf(' ')))});
  }
  // OK deletes the window, and a QPointer turns null when that happens, which the end of the test
  // checks.
  QPointer<frmShownames> window = session->open(renlist);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  auto* list = child<QListWidget>(window, "List1");
  for (int row : remove) ctrlClickRow(list, row);

  QTest::mouseClick(child<QPushButton>(window, "cmdRemove"), Qt::LeftButton);
  // The file is rewritten by the button itself, before OK is pressed.
  QCOMPARE(session->renlist(), rewritten);
  QStringList shown;
  for (const QByteArray& line : rewritten.split('\n')) {
    // Splitting at the line feed leaves a carriage return on each line, and chopped(1) drops it.
    // "Rename " belongs to the display and is not stored in the file.
    if (!line.isEmpty()) shown.append("Rename " + QString::fromUtf8(line.chopped(1)));
  }
  QCOMPARE(entries(list), shown);
  // In this sentence the path is in lower case but has no space after the 20th character, unlike
  // in Label3.
  const QString lowered = session->batchDir().toLower();
  auto* sentence = child<QLabel>(window, "Label1");
  QCOMPARE(sentence->text(), QStringLiteral("Selected %1 files in: %2").arg(count).arg(lowered));
  QCOMPARE(sentence->size(), sentence->sizeHint());
  QCOMPARE(child<QLabel>(window, "Label4")->text(), QStringLiteral("Selected"));
  QCOMPARE(child<QLabel>(window, "Label5")->text(), QStringLiteral(" 3"));
  QVERIFY(window->isVisible());

  QTest::mouseClick(child<QPushButton>(window, "cmdOk"), Qt::LeftButton);
  flushDeletes();
  QVERIFY(window.isNull());
  QCOMPARE(session->batchListing(), renamed);
}

void TestFrmShownames::cancelRenamesNothing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Escape on the OK button") << "escape";
  QTest::newRow("Escape on the list") << "escape on list";
  QTest::newRow("close box") << "close box";
  QTest::newRow("CANCEL clicked") << "click";
  QTest::newRow("Alt+C") << "alt+c";
}

void TestFrmShownames::cancelRenamesNothing() {
  QFETCH(QString, how);

  const QByteArray renlist("b.txt > 2.txt\r\na.txt > 1.txt\r\n");
  session->makeFiles({"a.txt", "b.txt"});
  QPointer<frmShownames> window = session->open(renlist);
  // The keys need an active window, so waiting for exposure alone would not do.
  QVERIFY(QTest::qWaitForWindowActive(window));

  if (how == "escape") {
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
  } else if (how == "escape on list") {
    child<QListWidget>(window, "List1")->setFocus();
    QTest::keyClick(child<QListWidget>(window, "List1"), Qt::Key_Escape);
  } else if (how == "close box") {
    window->close();
  } else if (how == "click") {
    QTest::mouseClick(child<QPushButton>(window, "cmdCancel"), Qt::LeftButton);
  } else {
    pressAccessKey(window, Qt::Key_C, "cmdCancel");
  }

  // The core must count the window as unloaded at once, before the deferred deletion is carried
  // out. Only after flushDeletes() is the object itself gone.
  QVERIFY(!session->core.forms().shownamesLoaded());
  flushDeletes();
  QVERIFY(window.isNull());
  QCOMPARE(session->batchListing(), QStringList({"a.txt", "b.txt"}));
  // The file keeps its unsorted order byte for byte: opening and cancelling must not rewrite it,
  // as Remove from list does.
  QCOMPARE(session->renlist(), renlist);
  QVERIFY(!QFile::exists(session->file("undolist")));
  QCOMPARE(session->refreshes(), 0);
}

void TestFrmShownames::okRenames_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Enter on the OK button") << "enter";
  QTest::newRow("Enter on the list") << "enter on list";
  QTest::newRow("OK clicked") << "click";
  QTest::newRow("Alt+O") << "alt+o";
}

void TestFrmShownames::okRenames() {
  QFETCH(QString, how);

  // other.txt is not in renlist and must come through OK under its own name.
  session->makeFiles({"a.txt", "b.txt", "other.txt"});
  QPointer<frmShownames> window = session->open("b.txt > 2.txt\r\na.txt > 1.txt\r\n");
  QVERIFY(QTest::qWaitForWindowActive(window));

  auto* list = child<QListWidget>(window, "List1");
  if (how == "enter") {
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
  } else if (how == "enter on list") {
    list->setFocus();
    // With a row current, Enter must still act as OK for the whole list: both files are renamed,
    // not just the one on row 1.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
  } else if (how == "click") {
    QTest::mouseClick(child<QPushButton>(window, "cmdOk"), Qt::LeftButton);
  } else {
    pressAccessKey(window, Qt::Key_O, "cmdOk");
  }

  QVERIFY(!session->core.forms().shownamesLoaded());
  flushDeletes();
  QVERIFY(window.isNull());
  QCOMPARE(session->batchListing(), QStringList({"1.txt", "2.txt", "other.txt"}));
  // Renaming refreshes the view exactly once and brings up the undo buttons, with no message box;
  // cancelling leaves the refresh count at 0.
  QCOMPARE(session->refreshes(), 1);
  QVERIFY(session->view.undoButtonsVisible);
  QVERIFY(session->dialogs.boxes.empty());
}

void TestFrmShownames::readmeKeepsWindowOpen() {
  Session::write(session->file("readme.txt"), "help");
  QPointer<frmShownames> window = session->open("a > b\r\n");
  QVERIFY(QTest::qWaitForWindowActive(window));

  QTest::mouseClick(child<QPushButton>(window, "cmdHelp"), Qt::LeftButton);
  pressAccessKey(window, Qt::Key_M, "cmdHelp");
  // One start comes from the mouse click and one from Alt+M.
  QCOMPARE(session->dialogs.started.size(), std::size_t{2});
  // The last element of the recorded command is the bare file name, without its directory.
  QCOMPARE(session->dialogs.started.front().back(), std::string("readme.txt"));
  QVERIFY(window->isVisible());
  QVERIFY(session->core.forms().shownamesLoaded());
  QCOMPARE(session->renlist(), QByteArray("a > b\r\n"));
}

// An entry that would fail says so before OK, and its failure says why after OK: as a
// tooltip and as the accessible description, beside a warning icon and colour.
void TestFrmShownames::failuresForeseenAndExplained() {
  // taken.jpg already exists, so renaming a.jpg to it must fail, while c.jpg is free for b.jpg.
  // One list thus holds both a marked and an unmarked entry.
  session->makeFiles({"a.jpg", "b.jpg", "taken.jpg"});
  frmShownames* window = session->open("a.jpg > taken.jpg\r\nb.jpg > c.jpg\r\n");
  auto* list = child<QListWidget>(window, "List1");
  QCOMPARE(entries(list), (QStringList{"Rename a.jpg > taken.jpg", "Rename b.jpg > c.jpg"}));
  const QString why = QStringLiteral("A file named taken.jpg already exists.");
  QCOMPARE(list->item(0)->toolTip(), why);
  QCOMPARE(list->item(0)->data(Qt::AccessibleDescriptionRole).toString(), why);
  QVERIFY(!list->item(0)->icon().isNull());
  QVERIFY(list->item(0)->foreground() != list->item(1)->foreground());
  QCOMPARE(list->item(1)->toolTip(), QString());
  QVERIFY(list->item(1)->icon().isNull());

  QTest::mouseClick(child<QPushButton>(window, "cmdOk"), Qt::LeftButton);
  // After this the confirmation window may be gone, so window and list are not used again; the
  // checks below read the failure window.
  flushDeletes();
  frmUnname* failures = session->windows.unname();
  QVERIFY(failures != nullptr && failures->isVisible());
  auto* failed = child<QListWidget>(failures, "List1");
  // Only the failed entry is listed, and without the "Rename " prefix. The failure does not stop
  // the rest: b.jpg has become c.jpg in the listing below.
  QCOMPARE(entries(failed), QStringList{"a.jpg > taken.jpg"});
  QCOMPARE(failed->item(0)->toolTip(), why);
  QCOMPARE(failed->item(0)->data(Qt::AccessibleDescriptionRole).toString(), why);
  QCOMPARE(session->batchListing(), (QStringList{"a.jpg", "c.jpg", "taken.jpg"}));
}

namespace {

// A name far wider than the list, in any font.
QString longName() {
  // The name contains spaces but no > sign, which separates the old name from the new one in
  // renlist.
  return QStringLiteral(
      "a holiday picture whose name goes on and on, far past the right edge of "
      "the list of planned renames, and then some more.jpg");
}

}  // namespace

void TestFrmShownames::longEntriesReadInFull_data() {
  QTest::addColumn<QString>("oldName");
  QTest::addColumn<QString>("newName");
  QTest::addColumn<QString>("why");  // the reason of a marked entry
  QTest::addColumn<bool>("wide");

  const QString taken = QStringLiteral("A file named taken.jpg already exists.");
  // The four rows pair long and short names with free and taken targets, so the two parts of the
  // tooltip, reason and full text, are tested together and apart.
  QTest::newRow("long entry: its text as tooltip") << longName() << "1.jpg" << QString() << true;
  QTest::newRow("long marked entry: its reason, then its text")
      << longName() << "taken.jpg" << taken << true;
  QTest::newRow("short entry: no tooltip") << "a.jpg"
                                           << "1.jpg" << QString() << false;
  QTest::newRow("short marked entry: its reason alone") << "a.jpg"
                                                        << "taken.jpg" << taken << false;
}

// An entry wider than the list is not cut off: the list scrolls sideways to its end, and the
// entry's tooltip holds its whole text. The entry under test comes first: the last one is
// short, so the scroll range cannot come from the last row alone.
void TestFrmShownames::longEntriesReadInFull() {
  QFETCH(QString, oldName);
  QFETCH(QString, newName);
  QFETCH(QString, why);
  QFETCH(bool, wide);

  // taken.jpg exists in each row, but an entry is marked only when its new name is taken.jpg. Both
  // old names begin with "a" and so sort before z.jpg, which keeps the entry under test in row 0.
  session->makeFiles({oldName, "z.jpg", "taken.jpg"});
  frmShownames* window =
      session->open((oldName + " > " + newName + "\r\nz.jpg > 2.jpg\r\n").toUtf8());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();  // the list lays its rows out
  auto* list = child<QListWidget>(window, "List1");
  const QString text = "Rename " + oldName + " > " + newName;
  QCOMPARE(entries(list), (QStringList{text, "Rename z.jpg > 2.jpg"}));

  // A long entry must widen neither the list nor the window; only the scroll range may grow.
  QCOMPARE(list->geometry(), QRect(twips(120), twips(720), twips(3975), twips(1815)));
  QCOMPARE(window->size(), QSize(twips(4200), twips(3660)));
  // A marked entry shows the mark of a rename that would fail.
  QCOMPARE(list->item(0)->icon().isNull(), why.isEmpty());
  quorbix::uitest::verifyFirstEntryReadInFull(list, text, why, wide);
}

// The list is filled anew after Remove from list: without the long entry, nothing is left to
// scroll to.
void TestFrmShownames::removingTheLongEntryEndsTheScroll() {
  session->makeFiles({longName(), "z.jpg"});
  frmShownames* window = session->open((longName() + " > 1.jpg\r\nz.jpg > 2.jpg\r\n").toUtf8());
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();
  auto* list = child<QListWidget>(window, "List1");
  // Without a scroll range to begin with, the zero checked at the end would prove nothing.
  QVERIFY(list->horizontalScrollBar()->maximum() > 0);

  ctrlClickRow(list, 0);
  QTest::mouseClick(child<QPushButton>(window, "cmdRemove"), Qt::LeftButton);
  // The list lays out its rows and updates the scroll range while events are processed, so the
  // range is read only after this.
  QCoreApplication::processEvents();
  QCOMPARE(entries(list), QStringList{"Rename z.jpg > 2.jpg"});
  QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
  // z.jpg has moved up to row 0 and must not take over the tooltip of the long entry that was
  // there.
  QCOMPARE(list->item(0)->toolTip(), QString());
}

// QTEST_MAIN supplies main() and the application object the windows need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrmShownames)
#include "tst_frmshownames.moc"
