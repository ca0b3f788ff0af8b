// SPDX-License-Identifier: GPL-3.0-or-later
// Names in the lists as they are drawn and read. In the entries of the confirmation and
// failure windows a right-to-left name keeps its place: the prefix, the old name, ">" and the
// new name from left to right, as the list lays the entry out, while a screen reader gets the
// entry's plain text. Names that are not UTF-8 differ on screen in every list, and each list
// gives back the exact bytes to rename, remove or enter.
#include <sys/stat.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <string>
#include <vector>

#include "dirlistbox.h"
#include "filelistbox.h"
#include "frmMain.h"
#include "frmShownames.h"
#include "testfiles.h"
#include "uitest.h"

using quorbix::ui::frmShownames;

namespace {

using quorbix::uitest::child;
using quorbix::uitest::listTexts;

// The confirmation window opened on a "renlist", and the failure window given its
// "unnameable" lines, as the core does it.
struct Session : quorbix::uitest::Session {
  QListWidget* confirm(const QByteArray& renlist) {
    write(file(QStringLiteral("renlist")), renlist);
    core.showrenlist();
    return child<QListWidget>(windows.shownames(), "List1");
  }
  QListWidget* failures(const std::vector<std::string>& lines) {
    core.forms().showFailures(lines, {});
    return child<QListWidget>(windows.unname(), "List1");
  }
  QByteArray renlist() const { return read(file(QStringLiteral("renlist"))); }
};

// Where a part of a list entry is drawn: from the left of its leftmost glyph to the right of
// its rightmost, laid out as the list lays the entry out, and the glyphs it is drawn with.
struct Drawn {
  qreal left = 1e9;
  qreal right = -1e9;
  QList<quint32> glyphs;
};

class EntryLayout {
 public:
  EntryLayout(const QListWidget* list, const QString& text) : layout_(text, list->font()) {
    QTextOption option;
    option.setTextDirection(list->layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    line.setLineWidth(1e6);
    layout_.endLayout();
  }

  Drawn part(qsizetype from, qsizetype length) const {
    Drawn drawn;
    for (const QGlyphRun& run :
         layout_.glyphRuns(static_cast<int>(from), static_cast<int>(length))) {
      const QRectF box = run.boundingRect();
      drawn.left = std::min(drawn.left, box.left());
      drawn.right = std::max(drawn.right, box.right());
      drawn.glyphs += run.glyphIndexes();
    }
    return drawn;
  }
  QRawFont font() const { return QRawFont::fromFont(layout_.font()); }

 private:
  QTextLayout layout_;
};

// The name of each entry of `list` as a screen reader gets it.
QStringList accessibleTexts(QListWidget* list) {
  QStringList texts;
  QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(list);
  if (whole == nullptr) return {"<no accessible list>"};
  for (int i = 0; i < whole->childCount(); ++i) {
    QAccessibleInterface* entry = whole->child(i);
    if (entry != nullptr && entry->role() == QAccessible::ListItem) {
      texts.append(entry->text(QAccessible::Name));
    }
  }
  return texts;
}

// An image of row `row` of `list` as drawn.
QImage drawnRow(QListWidget* list, int row) {
  return list->viewport()->grab(list->visualItemRect(list->item(row))).toImage();
}

}  // namespace

class TestListNames : public quorbix::uitest::SessionTest<Session> {
  Q_OBJECT

 private slots:
  void entriesDrawnInOrder_data();
  void entriesDrawnInOrder();
  void namesNotUtf8InTheSecondaryWindows();
  void namesNotUtf8InTheFileAndDirectoryLists();
  void nameNotUtf8RenamedByItsBytes();
};

void TestListNames::entriesDrawnInOrder_data() {
  QTest::addColumn<bool>("confirmation");  // else the failure window
  QTest::addColumn<QByteArray>("oldName");
  QTest::addColumn<QByteArray>("newName");
  QTest::addColumn<bool>("isolated");

  // Names without a Latin letter at their end or start: left to the bidirectional algorithm,
  // the " > " between two right-to-left runs (a number counts as one) would run right to
  // left with them, and the new name be drawn at the left of the old one.
  const QByteArray hebrew = QByteArray("שלום");
  const QByteArray hebrew2 = QByteArray("עולם");
  QTest::newRow("Hebrew old name, Latin new name beginning with its number")
      << true << hebrew << QByteArray("01 photo") << true;
  QTest::newRow("Hebrew old name, Latin new name")
      << true << QByteArray("שלום.txt") << QByteArray("hello.txt") << true;
  QTest::newRow("both Hebrew") << true << hebrew << hebrew2 << true;
  QTest::newRow("Arabic old name, Arabic digits new name")
      << true << QByteArray("صورة") << QByteArray("١٢٣") << true;
  QTest::newRow("Arabic digits alone") << true << QByteArray("١٢") << QByteArray("٣٤") << true;
  QTest::newRow("Hebrew with digits and a \">\" of its own")
      << true << QByteArray("דף 12>3") << QByteArray("דף 4") << true;
  QTest::newRow("a name that turns what follows right to left")
      << true << QByteArray("\u202Eabc.txt") << QByteArray("def.txt") << true;
  QTest::newRow("a Hebrew name that opens an isolate it never closes")
      << true << QByteArray("שלום\u2067abc") << QByteArray("01 photo") << true;
  QTest::newRow("failures: Hebrew old name, Latin new name beginning with its number")
      << false << hebrew << QByteArray("01 photo") << true;
  QTest::newRow("failures: both Hebrew") << false << hebrew << hebrew2 << true;
  QTest::newRow("left to right: drawn as before")
      << true << QByteArray("café.txt") << QByteArray("c>d.txt") << false;
  QTest::newRow("failures, left to right: drawn as before")
      << false << QByteArray("a.txt") << QByteArray("b.txt") << false;
}

void TestListNames::entriesDrawnInOrder() {
  QFETCH(bool, confirmation);
  QFETCH(QByteArray, oldName);
  QFETCH(QByteArray, newName);
  QFETCH(bool, isolated);

  const QByteArray line = oldName + " > " + newName;
  QListWidget* list =
      confirmation ? session->confirm(line + "\r\n") : session->failures({line.toStdString()});
  QCOMPARE(list->count(), 1);
  const QString prefix = confirmation ? QStringLiteral("Rename ") : QString();
  const QString plain = prefix + QString::fromUtf8(line);
  const QString shown = list->item(0)->text();
  QCOMPARE(shown.contains(QChar(0x2068)), isolated);
  if (!isolated) QCOMPARE(shown, plain);

  // The parts in the shown text, in logical order.
  const QString oldText = QString::fromUtf8(oldName);
  const QString newText = QString::fromUtf8(newName);
  const qsizetype oldAt = shown.indexOf(oldText, prefix.size());
  QVERIFY(oldAt >= 0);
  const qsizetype arrowAt = shown.indexOf(QStringLiteral(" > "), oldAt + oldText.size()) + 1;
  QVERIFY(arrowAt > 0);
  const qsizetype newAt = shown.indexOf(newText, arrowAt);
  QVERIFY(newAt > arrowAt);

  // Drawn from left to right in that order, and ">" not mirrored into "<".
  const EntryLayout layout(list, shown);
  std::vector<Drawn> parts;
  if (confirmation) parts.push_back(layout.part(0, prefix.size() - 1));
  parts.push_back(layout.part(oldAt, oldText.size()));
  const Drawn arrow = layout.part(arrowAt, 1);
  parts.push_back(arrow);
  parts.push_back(layout.part(newAt, newText.size()));
  for (std::size_t i = 1; i < parts.size(); ++i) {
    QVERIFY2(parts[i - 1].right <= parts[i].left,
             qPrintable(QStringLiteral("part %1 ends at %2, part %3 begins at %4")
                            .arg(i - 1)
                            .arg(parts[i - 1].right)
                            .arg(i)
                            .arg(parts[i].left)));
  }
  QCOMPARE(arrow.glyphs, layout.font().glyphIndexesForString(QStringLiteral(">")));

  // A screen reader reads the plain entry.
  QCOMPARE(accessibleTexts(list), QStringList{plain});

  // Remove from list writes back the entries' bytes, not what the list draws.
  if (confirmation) {
    QTest::mouseClick(child<QPushButton>(session->windows.shownames(), "cmdRemove"),
                      Qt::LeftButton);
    QCOMPARE(session->renlist(), line + "\r\n");
    QCOMPARE(list->item(0)->text(), shown);
  }
}

void TestListNames::namesNotUtf8InTheSecondaryWindows() {
  const QByteArray e9("caf\xE9.jpg"), eb("caf\xEB.jpg");
  QListWidget* confirm = session->confirm(e9 + " > 1.jpg\r\n" + eb + " > 2.jpg\r\n");
  QCOMPARE(listTexts(confirm), QStringList({QStringLiteral(R"(Rename caf\xE9.jpg > 1.jpg)"),
                                            QStringLiteral(R"(Rename caf\xEB.jpg > 2.jpg)")}));
  QCOMPARE(accessibleTexts(confirm), listTexts(confirm));
  // Removing the second entry leaves the first one's bytes.
  confirm->item(1)->setSelected(true);
  QTest::mouseClick(child<QPushButton>(session->windows.shownames(), "cmdRemove"), Qt::LeftButton);
  QCOMPARE(session->renlist(), e9 + " > 1.jpg\r\n");

  const QByteArray hebrew = QByteArray("שלום") + "\xE9";
  QListWidget* failures = session->failures(
      {(e9 + " > 1.jpg").toStdString(), (QByteArray(R"(caf\xE9.jpg)") + " > 2.jpg").toStdString(),
       (hebrew + " > 3").toStdString()});
  // The second name spells the first one's escape: its backslash is doubled. The third is
  // set apart for its right-to-left letters, and read without the marks that do it.
  const QString hebrewShown = QString::fromUtf8(QByteArray("שלום")) + R"(\xE9 > 3)";
  QCOMPARE(listTexts(failures).mid(0, 2), QStringList({QStringLiteral(R"(caf\xE9.jpg > 1.jpg)"),
                                                       QStringLiteral(R"(caf\\xE9.jpg > 2.jpg)")}));
  QVERIFY(listTexts(failures)[2].startsWith(QChar(0x2068)));
  QCOMPARE(QString(listTexts(failures)[2]).remove(QChar(0x2068)).remove(QChar(0x2069)),
           hebrewShown);
  QCOMPARE(accessibleTexts(failures).mid(2), QStringList{hebrewShown});
}

void TestListNames::namesNotUtf8InTheFileAndDirectoryLists() {
  const std::string dir = session->tmp / "names";
  for (const std::string& sub : {dir, dir + "/d\xE9", dir + "/d\xEB"}) {
    QCOMPARE(::mkdir(sub.c_str(), 0755), 0);
  }
  const std::vector<std::string> files{"caf\xE9.jpg", "caf\xEB.jpg", R"(caf\xE9.jpg)"};
  for (const std::string& name : files) quorbix::test::writeFile(dir + "/" + name, name);

  quorbix::ui::FileListBox fileList;
  fileList.resize(300, 200);
  fileList.setDirectory(dir);
  fileList.show();
  QVERIFY(QTest::qWaitForWindowExposed(&fileList));
  QCOMPARE(fileList.count(), 3);
  QStringList shown;
  for (int row = 0; row < fileList.count(); ++row) {
    // Each row gives back the bytes of the name it shows.
    const std::string& name = fileList.fileName(row);
    shown.append(fileList.item(row)->text());
    QCOMPARE(shown.back(), QString::fromUtf8(quorbix::shownName(name)));
    QVERIFY(std::find(files.begin(), files.end(), name) != files.end());
    for (int before = 0; before < row; ++before) {
      QVERIFY(drawnRow(&fileList, before) != drawnRow(&fileList, row));
    }
  }
  shown.sort();
  QCOMPARE(shown, QStringList({QStringLiteral(R"(caf\\xE9.jpg)"), QStringLiteral(R"(caf\xE9.jpg)"),
                               QStringLiteral(R"(caf\xEB.jpg)")}));

  quorbix::ui::DirListBox dirList;
  dirList.setPath(dir);
  const QStringList entries = listTexts(&dirList);
  const qsizetype e9Row = entries.indexOf(QRegularExpression(R"(^ *d\\xE9$)"));
  QVERIFY2(e9Row >= 0, qPrintable(entries.join(" | ")));
  QVERIFY(entries.indexOf(QRegularExpression(R"(^ *d\\xEB$)")) >= 0);
  dirList.setCurrentRow(static_cast<int>(e9Row));
  QTest::keyClick(&dirList, Qt::Key_Return);
  QCOMPARE(dirList.path(), dir + "/d\xE9");
}

// Through the main window: the file list shows the two names apart, and the one picked is
// renamed by its bytes, journalled by them for its undo.
void TestListNames::nameNotUtf8RenamedByItsBytes() {
  const std::string dir = session->tmp / "photos";
  QVERIFY(QDir().mkpath(QString::fromStdString(dir)));
  const std::string e9 = "caf\xE9.jpg", eb = "caf\xEB.jpg";
  for (const std::string& name : {e9, eb}) quorbix::test::writeFile(dir + "/" + name, name);

  quorbix::ui::frmMain main;
  main.show();
  main.setDirPath(dir);
  auto* files = child<QListWidget>(&main, "File1");
  const QStringList shown = listTexts(files);
  QCOMPARE(shown.size(), 2);
  const int row = static_cast<int>(shown.indexOf(QStringLiteral(R"(caf\xE9.jpg)")));
  QVERIFY2(row >= 0, qPrintable(shown.join(" | ")));
  QVERIFY(shown.contains(QStringLiteral(R"(caf\xEB.jpg)")));
  files->item(row)->setSelected(true);
  child<QLineEdit>(&main, "txtName")->setText(QStringLiteral("new"));
  QTest::mouseClick(child<QPushButton>(&main, "cmdRename"), Qt::LeftButton);

  auto* confirm = main.findChild<frmShownames*>();
  QVERIFY(confirm != nullptr && confirm->isVisible());
  QCOMPARE(listTexts(child<QListWidget>(confirm, "List1")),
           QStringList{QStringLiteral(R"(Rename caf\xE9.jpg > new1.jpg)")});
  QTest::mouseClick(child<QPushButton>(confirm, "cmdOk"), Qt::LeftButton);
  quorbix::uitest::flushDeletes();

  QCOMPARE(quorbix::test::listDir(dir), (std::vector<std::string>{eb, "new1.jpg"}));
  QCOMPARE(quorbix::test::readFile(dir + "/new1.jpg"), e9);
  QCOMPARE(quorbix::test::readFile(session->tmp / "undolist"), "new1.jpg > " + e9 + "\r\n");
}

QTEST_MAIN(TestListNames)
#include "tst_listnames.moc"
