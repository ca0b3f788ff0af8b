// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on its own: its controls as built, the sample label, the lists kept in step,
// and the keys that must start nothing.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "commandline.h"
#include "frmMain.h"
#include "uitest.h"

using quorbix::ui::frmMain;

namespace {

using quorbix::uitest::ModalAnswers;

// Goes through open() with raw bytes, so a name that is not valid UTF-8 can be made too. The mode,
// less the umask, counts only when the file is created: 0444 gives a read-only file although this
// descriptor may write. The folder must exist already.
void touch(const QString& dir, const QByteArray& name, mode_t mode = 0644) {
  const QByteArray path = QFile::encodeName(dir) + "/" + name;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  // A failure here is recorded for the running test but returns only from touch(), so the caller
  // carries on with its next step.
  QVERIFY2(fd >= 0, path.constData());
  ::close(fd);
}

QStringList shown(const QListWidget* list) { return quorbix::uitest::listTexts(list); }

}  // namespace

// Qt Test calls init() and cleanup() around each test slot, and around each row of a slot that has
// a _data partner. No window, answer or working file is therefore carried from one row to the
// next.
class TestFrmMain : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void controls_data();
  void controls();
  void window();
  void sampleLabel_data();
  void sampleLabel();
  void patternPerKeystroke();
  void directoryChangeKeepsPattern();
  void namesKeepTheirBytes();
  void unavailableDrive();
  void enterAndEscapeStartNothing_data();
  void enterAndEscapeStartNothing();
  void illegalCharacterSelectsField();
  void closingDeletesWorkingFiles();
  void startsWhereStartedAndHidesItsWorkingFiles();
  void fileDialogFirstOpensWhereTheListsAre();
  void startUpNamesTheFilesNotSelected();
  void longNamesScrollSidewaysWithTheirNameAsTooltip_data();
  void longNamesScrollSidewaysWithTheirNameAsTooltip();

 private:
  template <typename T>
  T* child(const char* name) {
    // Searches the whole tree under the window. A missing control ends the program through qFatal,
    // because callers use the result unchecked. T may be a base class: child<QWidget>("Dir1")
    // finds the list as well.
    T* w = main_->findChild<T*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no child %s", name);
    return w;
  }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<frmMain> main_;
  std::unique_ptr<ModalAnswers> answers_;
};

void TestFrmMain::init() {
  // The working files are written in the start-up directory: each test gets its own.
  home_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid());
  // Has to come before the window is built: a window made without a StartUp lists the current
  // directory, and takes it as the home of its working files.
  QVERIFY(QDir::setCurrent(home_->path()));
  answers_ = std::make_unique<ModalAnswers>();
  main_ = std::make_unique<frmMain>();
}

void TestFrmMain::cleanup() {
  QVERIFY2(answers_->done(), "a modal window that was to be answered never showed");
  // Taken down in dependency order: the window while its answers and its folder still exist, then
  // the process steps out of the folder, and only then does QTemporaryDir remove it.
  main_.reset();
  answers_.reset();
  QDir::setCurrent(QDir::tempPath());
  home_.reset();
}

void TestFrmMain::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("tooltip");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<QString>("accessibleName");

  // Places and sizes are given in twips, 15 to a pixel. Dir1's 120, 480, 1815, 1890 become 8, 32,
  // 121, 126. The numbers in the table are all multiples of 15, so the integer division loses
  // nothing.
  auto row = [](const char* name, const char* caption, int l, int t, int w, int h, const char* tip,
                bool visible, const char* accessible) {
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                        << QRect(l / 15, t / 15, w / 15, h / 15) << QString::fromLatin1(tip)
                        << visible << QString::fromLatin1(accessible);
  };
  // The empty caption of Dir1, File1 and Drive1 is only a filler, since controls() compares
  // captions for buttons, labels, line edits and Combo1. For txtName and txtExt an empty caption
  // is a real expectation.
  row("Dir1", "", 120, 480, 1815, 1890, "Select path here.", true, "Directories");
  row("File1", "", 2040, 480, 1695, 2040, "Select file(s) here.", true, "Files");
  row("txtName", "", 960, 2520, 975, 285,
      "Type in a new name for the files you select (if you want).", true, "New name:");
  row("txtExt", "", 2760, 2640, 615, 285,
      "Enter a new extension here, if you want to change the extension.", true, "New ext:");
  row("Combo1", "1", 960, 3000, 615, 315,
      "Use this to select how many numbers you'd like in the new filenames.", true, "Numbering:");
  // The & marks the access key and belongs to the caption alone; the accessible name is the same
  // words without it.
  row("cmdRename", "&Rename", 3840, 120, 855, 495, "Uhhhh-huh-huh-huh...", true, "Rename");
  row("cmdExit", "E&XIT", 3840, 2400, 855, 375, "DUH !", true, "EXIT");
  row("Drive1", "", 120, 120, 1815, 315, "Select a drive here.", true, "Drive");
  row("Label1", "New name:", 120, 2520, 855, 255,
      "HI ! I'm another label ! Have you met my brother ? He lives upstairs..", true, "New name:");
  // This button and cmdSaveUndo are expected to be hidden in a new window, where there is no
  // rename to undo yet.
  row("cmdUndo", "&UNDO", 3840, 1320, 855, 375,
      "If this button is visible, you can undo the last rename process.", false, "UNDO");
  row("Label2", "New ext:", 2040, 2640, 645, 255, "Noonynoonynoonynoo...", true, "New ext:");
  row("Label3", "Numbering:", 120, 3000, 810, 255, "We labels are numerous, eh ?", true,
      "Numbering:");
  row("Label4", "Sample output:", 1680, 3000, 1080, 255,
      "I'm not much, but check out my next-door neighbor (--->)", true, "Sample output:");
  row("txtPattern", "*.*", 3000, 120, 615, 285,
      "Use this to select an extension pattern you want displayed below.", true, "File pattern:");
  row("Label5", "File pattern:", 2040, 120, 855, 255,
      "HELLO ! I'm a label ! you can't really do anything with me,  but check out the text box "
      "to the right.",
      true, "File pattern:");
  row("cmdSaveUndo", "&Save Undo", 3840, 1800, 855, 495,
      "Use this button to save the undo list to a desired file, for later use.", false,
      "Save Undo");
  // The space at the start is part of the caption and is compared with it, while the accessible
  // name has none.
  row("cmdundoprev", " Undo &Previous", 3840, 720, 855, 495,
      "Use this button to undo a previous rename process (see 'Readme' for details)", true,
      "Undo Previous");
  row("cmdHelp", "Read&Me", 3840, 2880, 855, 375, "Click me to refer to the 'Readme'.", true,
      "ReadMe");
}

void TestFrmMain::controls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, geometry);
  QFETCH(QString, tooltip);
  QFETCH(bool, visible);
  QFETCH(QString, accessibleName);

  // A child of a window that is not shown reports isVisible() as false, so without this the
  // visible column could not tell hidden buttons from the others.
  main_->show();
  auto* w = main_->findChild<QWidget*>(name);
  QVERIFY(w != nullptr);
  QCOMPARE(w->geometry(), geometry);
  QCOMPARE(w->toolTip(), tooltip);
  QCOMPARE(w->accessibleDescription(), tooltip);
  QCOMPARE(w->accessibleName(), accessibleName);
  QCOMPARE(w->isVisible(), visible);
  // Holds at the desktop font size the design was drawn for, 9 points. A larger desktop font
  // scales fonts and geometry alike: at 12 points the ratio is 12/9 and 8.25 would become 11.
  QCOMPARE(w->font().pointSizeF(), 8.25);
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    QCOMPARE(b->text(), caption);
    // In a dialog a default or autoDefault button is pressed by Enter from another control. With
    // both off, Enter in a field cannot start a rename, which enterAndEscapeStartNothing() tries
    // out.
    QVERIFY(!b->isDefault() && !b->autoDefault());
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    QCOMPARE(l->text(), caption);
    QCOMPARE(l->focusPolicy(), Qt::NoFocus);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QCOMPARE(e->text(), caption);
  } else if (auto* c = qobject_cast<QComboBox*>(w); c != nullptr && name == "Combo1") {
    QCOMPARE(c->currentText(), caption);
  }
}

void TestFrmMain::window() {
  main_->show();
  QCOMPARE(main_->windowTitle(), QStringLiteral("QUORBIX"));
  QCOMPARE(main_->size(), QSize(318, 224));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  QCOMPARE(main_->minimumSize(), main_->maximumSize());
  const Qt::WindowFlags flags = main_->windowFlags();
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(flags & Qt::WindowMinimizeButtonHint);
  QVERIFY(!main_->windowIcon().isNull());

  // Tab order by tab index; the labels are passed over.
  const QStringList order{"Dir1",        "File1",       "txtName", "txtExt",  "Combo1",
                          "cmdRename",   "cmdExit",     "Drive1",  "cmdUndo", "txtPattern",
                          "cmdSaveUndo", "cmdundoprev", "cmdHelp"};
  QStringList chain;
  QWidget* w = child<QWidget>("Dir1");
  // The focus chain is a ring that also holds labels and the inner widgets of lists and combo
  // boxes, so only names from the expected order are kept. The test at the end of the loop lets
  // Dir1 in first and stops when the walk comes round to it.
  do {
    if (order.contains(w->objectName())) chain.append(w->objectName());
    w = w->nextInFocusChain();
  } while (w != child<QWidget>("Dir1"));
  QCOMPARE(chain, order);
  QCOMPARE(main_->focusWidget(), child<QWidget>("Dir1"));

  auto* combo = child<QComboBox>("Combo1");
  // With a list that cannot be edited, setCurrentText() picks the matching entry, which is how
  // sampleLabel() chooses its digits.
  QVERIFY(!combo->isEditable());
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
  QCOMPARE(items, QStringList({"0", "1", "2", "3", "4"}));

  // The sample caption replaces "SAMPLE" and the label fits it, from the same top-left corner.
  auto* sample = child<QLabel>("lblSample");
  // The caption before any key is pressed. It differs from what a keystroke gives for the same
  // empty fields, which is "1*" without the dot.
  QCOMPARE(sample->text(), QStringLiteral("1.*"));
  QCOMPARE(sample->pos(), QPoint(2760 / 15, 3000 / 15));
  QCOMPARE(sample->size(), sample->sizeHint());
  QCOMPARE(sample->toolTip(),
           QStringLiteral("I will display a sample of how your files will look when renamed."));

  // The buddy is the field that a label's access key would move the focus to, and it ties the
  // label's words to that field.
  QCOMPARE(child<QLabel>("Label1")->buddy(), child<QWidget>("txtName"));
  QCOMPARE(child<QLabel>("Label2")->buddy(), child<QWidget>("txtExt"));
  QCOMPARE(child<QLabel>("Label3")->buddy(), child<QWidget>("Combo1"));
  QCOMPARE(child<QLabel>("Label5")->buddy(), child<QWidget>("txtPattern"));

  auto* files = child<QListWidget>("File1");
  QCOMPARE(files->selectionMode(), QAbstractItemView::ExtendedSelection);
  // The temporary path may run through a symbolic link, while the window reports the resolved
  // directory, so the expected path is resolved too.
  QCOMPARE(main_->dirPath(), QFile::encodeName(QDir(home_->path()).canonicalPath()).toStdString());
  // The drive list shows the mount that holds the start-up directory.
  const QString drive = child<QComboBox>("Drive1")->currentText();
  QVERIFY(!drive.isEmpty());
  // A mount point is a leading part of the paths it holds: "/" fits them all, and "/tmp" fits when
  // /tmp is a mount of its own.
  QVERIFY(QDir(home_->path()).canonicalPath().startsWith(drive));
}

// The rule behind the captions: name, then 1 padded with zeros to the chosen digits (2 gives 01, 0
// gives nothing), then the extension, or * when there is none. A dot is put in front of an
// extension that holds no dot. An empty name shows as * only when there is an extension.
void TestFrmMain::sampleLabel_data() {
  QTest::addColumn<QString>("digits");
  QTest::addColumn<QString>("ext");
  QTest::addColumn<QString>("name");  // typed key by key; '\b' is Backspace
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("picked");       // then picked in Combo1: the caption stays
  QTest::addColumn<QString>("nextCaption");  // after the next keystroke

  QTest::newRow("two digits, no ext") << "2"
                                      << ""
                                      << "photo"
                                      << "photo01*"
                                      << "4"
                                      << "photo0001*";
  QTest::newRow("ext without dot") << "2"
                                   << "jpg"
                                   << "photo"
                                   << "photo01.jpg"
                                   << "4"
                                   << "photo0001.jpg";
  QTest::newRow("ext with dot") << "2"
                                << ".jpg"
                                << "photo"
                                << "photo01.jpg"
                                << "0"
                                << "photo.jpg";
  // A dot anywhere in the extension counts, not just a leading one: tar.gz gets none added and
  // runs straight on from the name.
  QTest::newRow("digits 0, double ext") << "0"
                                        << "tar.gz"
                                        << "photo"
                                        << "phototar.gz"
                                        << "1"
                                        << "photo1tar.gz";
  // No key goes to the name field before the first check here, so this caption comes from the
  // keystrokes in txtExt alone.
  QTest::newRow("empty name, ext") << "3"
                                   << "txt"
                                   << ""
                                   << "*001.txt"
                                   << "2"
                                   << "*01.txt";
  QTest::newRow("marks shown as typed") << "4"
                                        << ""
                                        << "*_#"
                                        << "*_#0001*"
                                        << "3"
                                        << "*_#001*";
  // Typing a letter and deleting it must give the caption of an empty name, with nothing left of
  // the "a".
  QTest::newRow("last char deleted, ext") << "1"
                                          << "jpg"
                                          << "a\b"
                                          << "*1.jpg"
                                          << "2"
                                          << "*01.jpg";
  QTest::newRow("last char deleted, no ext") << "1"
                                             << ""
                                             << "a\b"
                                             << "1*"
                                             << "0"
                                             << "*";
}

void TestFrmMain::sampleLabel() {
  QFETCH(QString, digits);
  QFETCH(QString, ext);
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QString, picked);
  QFETCH(QString, nextCaption);

  auto* combo = child<QComboBox>("Combo1");
  auto* txtName = child<QLineEdit>("txtName");
  auto* sample = child<QLabel>("lblSample");
  // Digits and extension are set before the name, so that the last name key builds the caption
  // from all three.
  combo->setCurrentText(digits);
  QTest::keyClicks(child<QLineEdit>("txtExt"), ext);
  for (QChar c : name) {
    // Backspace is sent as a key press of its own, because it has to delete a character and not be
    // entered as text.
    if (c == '\b')
      QTest::keyClick(txtName, Qt::Key_Backspace);
    else
      QTest::keyClicks(txtName, QString(c));
  }
  QCOMPARE(sample->text(), caption);
  QCOMPARE(sample->size(), sample->sizeHint());
  QCOMPARE(sample->pos(), QPoint(2760 / 15, 3000 / 15));

  // Picking other digits does not redraw the sample by itself; the caption keeps the old count
  // until the next key.
  combo->setCurrentText(picked);
  QCOMPARE(combo->currentText(), picked);
  QCOMPARE(sample->text(), caption);

  // The added letter is taken away again, so the name is as before and only the digits can change
  // the caption: photo01* becomes photo0001* when 4 was picked.
  QTest::keyClicks(txtName, QStringLiteral("x"));
  QTest::keyClick(txtName, Qt::Key_Backspace);
  QCOMPARE(sample->text(), nextCaption);
}

void TestFrmMain::patternPerKeystroke() {
  QTemporaryDir dir;
  for (const char* name : {"a.txt", "b.TXT", "c.jpg", "d.txt.bak", ".hidden.txt", "noext"})
    touch(dir.path(), name);
  // Left out of `all` below, since the file list does not show read-only files. The hidden file,
  // in contrast, is listed.
  touch(dir.path(), "readonly.txt", 0444);
  main_->setDirPath(QFile::encodeName(dir.path()).toStdString());

  auto* files = child<QListWidget>("File1");
  const QStringList all{".hidden.txt", "a.txt", "b.TXT", "c.jpg", "d.txt.bak", "noext"};
  // The pattern is still the "*.*" the window starts with, and it matches "noext" too, a name
  // without any dot.
  QCOMPARE(shown(files), all);

  auto* pattern = child<QLineEdit>("txtPattern");
  // Emptied by a key press, as a user would do it, so that the list is filtered again by the same
  // path as in the steps below.
  pattern->selectAll();
  QTest::keyClick(pattern, Qt::Key_Backspace);
  QCOMPARE(shown(files), all);  // an empty pattern shows every file

  // Each pattern is the one before plus one character. Matching ignores case (b.TXT) and covers
  // the whole name, so d.txt.bak is not a *.txt. A semicolon separates patterns: an empty one
  // after it adds nothing, and a plain "c" would match only a file of exactly that name.
  const QList<QPair<QString, QStringList>> steps{
      {"*", all},
      {"*.", {}},
      {"*.t", {}},
      {"*.tx", {}},
      {"*.txt", {".hidden.txt", "a.txt", "b.TXT"}},
      {"*.txt;", {".hidden.txt", "a.txt", "b.TXT"}},
      {"*.txt;c", {".hidden.txt", "a.txt", "b.TXT"}},
      {"*.txt;c*", {".hidden.txt", "a.txt", "b.TXT", "c.jpg"}},
  };
  for (const auto& [typed, expected] : steps) {
    // Only the last character is typed, on top of what the field holds already. A step that did
    // not extend its predecessor by one character would fail the text comparison that follows.
    QTest::keyClicks(pattern, typed.right(1));
    QCOMPARE(pattern->text(), typed);
    QCOMPARE(shown(files), expected);
  }
}

void TestFrmMain::directoryChangeKeepsPattern() {
  QTemporaryDir first;
  QTemporaryDir second;
  touch(first.path(), "one.txt");
  touch(second.path(), "two.txt");
  touch(second.path(), "two.jpg");
  QVERIFY(QDir(second.path()).mkdir("sub"));
  touch(second.path() + "/sub", "three.txt");
  touch(second.path() + "/sub", "three.png");

  main_->setDirPath(QFile::encodeName(first.path()).toStdString());
  auto* pattern = child<QLineEdit>("txtPattern");
  pattern->clear();
  QTest::keyClicks(pattern, "*.txt");

  // The slash at the end is deliberate: dirPath() must give the directory back without it.
  main_->setDirPath(QFile::encodeName(second.path()).toStdString() + "/");
  auto* files = child<QListWidget>("File1");
  // two.jpg is missing although no key was pressed since the change, so the pattern was applied to
  // the new directory as well.
  QCOMPARE(shown(files), QStringList{"two.txt"});
  QCOMPARE(main_->dirPath(), QFile::encodeName(second.path()).toStdString());

  // The user opens "sub" in the directory list with Enter.
  auto* dirs = child<QListWidget>("Dir1");
  // Matched by its ending because an entry's text can have blanks before the name. The count is
  // checked so that no directory above with such an ending is opened by mistake.
  const QList<QListWidgetItem*> sub = dirs->findItems("sub", Qt::MatchEndsWith);
  QCOMPARE(sub.size(), 1);
  dirs->setCurrentItem(sub.front());
  QTest::keyClick(dirs, Qt::Key_Return);
  QCOMPARE(main_->dirPath(), QFile::encodeName(second.path()).toStdString() + "/sub");
  QCOMPARE(shown(files), QStringList{"three.txt"});
  // The accessors are checked beside the widget, as they must describe the same filtered list:
  // three.png is neither shown nor counted.
  QCOMPARE(main_->fileCount(), 1);
  QCOMPARE(main_->fileName(0), std::string("three.txt"));
}

void TestFrmMain::namesKeepTheirBytes() {
  QTemporaryDir dir;
  // The byte e9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one.
  // That dot also ends the hex escape, which would otherwise take in further hex digits.
  const QByteArray latin1 = "caf\xe9.txt";  // not valid UTF-8
  touch(dir.path(), latin1);
  touch(dir.path(), "plain.txt");
  main_->setDirPath(QFile::encodeName(dir.path()).toStdString());

  auto* files = child<QListWidget>("File1");
  QCOMPARE(main_->fileCount(), 2);
  // The name comes back byte for byte. Text decoded for display and encoded again would not name
  // this file on disk.
  QCOMPARE(main_->fileName(0), latin1.toStdString());
  QCOMPARE(main_->fileName(1), std::string("plain.txt"));
  files->item(1)->setSelected(true);
  QVERIFY(!main_->fileSelected(0));
  QVERIFY(main_->fileSelected(1));
  // QDir cannot name a file that is not valid UTF-8, so it goes by its bytes.
  QCOMPARE(::unlink((QFile::encodeName(dir.path()) + "/" + latin1).constData()), 0);
}

void TestFrmMain::unavailableDrive() {
  auto* drives = child<QComboBox>("Drive1");
  // Never created, so choosing it as a drive has to fail.
  const QString gone = home_->path() + "/gone";
  drives->addItem(gone);
  // The answer is set up first, because the next call does not return until the message box it
  // opens has been closed.
  answers_->press(QMessageBox::Ok);
  drives->setCurrentIndex(drives->count() - 1);

  QCOMPARE(answers_->seen().size(), 1);
  QCOMPARE(answers_->seen()[0].title, QStringLiteral("OOPS !"));
  QCOMPARE(answers_->seen()[0].text, "Drive " + gone.toUpper() + " unavailable");
  // After the failure both lists go to the root, so the drive shown and the directory listed still
  // agree.
  QCOMPARE(drives->currentText(), QStringLiteral("/"));
  QCOMPARE(main_->dirPath(), std::string("/"));
}

void TestFrmMain::enterAndEscapeStartNothing_data() {
  QTest::addColumn<QString>("focus");
  QTest::newRow("name field") << "txtName";
  QTest::newRow("file list") << "File1";
  QTest::newRow("Rename button") << "cmdRename";
  QTest::newRow("digit list") << "Combo1";
}

void TestFrmMain::enterAndEscapeStartNothing() {
  QFETCH(QString, focus);
  // Rename with nothing selected would say so in a message box, which fails the test.
  auto* w = main_->findChild<QWidget*>(focus);
  w->setFocus();
  // Return is the key of the main block and Enter that of the keypad; Qt tells them apart, so both
  // are tried.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(w, key);
  // Gives anything the keys may have queued the chance to run before the test looks for its
  // effects.
  QCoreApplication::processEvents();
  QVERIFY(answers_->seen().isEmpty());
  // A relative name, looked up in the current directory, which is the fresh working folder that
  // init() made.
  QVERIFY(!QFile::exists("oldname"));
}

void TestFrmMain::illegalCharacterSelectsField() {
  QTemporaryDir dir;
  touch(dir.path(), "a.txt");
  main_->setDirPath(QFile::encodeName(dir.path()).toStdString());
  // With a file selected, Rename gets past its message about an empty selection and on to checking
  // the fields.
  child<QListWidget>("File1")->item(0)->setSelected(true);
  auto* txtExt = child<QLineEdit>("txtExt");
  QTest::keyClicks(txtExt, "*");
  // Takes the focus off the extension field, so that finding it there afterwards shows that the
  // refusal put it back.
  child<QWidget>("Dir1")->setFocus();

  answers_->press(QMessageBox::Ok);
  QTest::mouseClick(child<QPushButton>("cmdRename"), Qt::LeftButton);

  QCOMPARE(answers_->seen().size(), 1);
  QCOMPARE(answers_->seen()[0].text, QStringLiteral("Illegal character in *"));
  QCOMPARE(answers_->seen()[0].title, QStringLiteral("OOPS !"));
  QCOMPARE(main_->focusWidget(), txtExt);
  // The whole text is selected, so the next key typed replaces the wrong extension.
  QCOMPARE(txtExt->selectedText(), QStringLiteral("*"));
  // The extension is refused before the list of renames is written.
  QVERIFY(!QFile::exists("renlist"));
}

void TestFrmMain::closingDeletesWorkingFiles() {
  for (const char* name : {"oldname", "newname", "renlist", "undolist", "unnameable"})
    touch(home_->path(), name);
  // Shown first, or the later check that the window is not visible would pass without the button
  // doing anything.
  main_->show();
  QTest::mouseClick(child<QPushButton>("cmdExit"), Qt::LeftButton);
  QVERIFY(!main_->isVisible());
  QStringList left = QDir(home_->path()).entryList(QDir::Files);
  // Four of the five files are deleted; the list of unnameable files has to outlive the program's
  // window.
  QCOMPARE(left, QStringList{"unnameable"});
}

// Started from a shell in a folder of photos, the program lists that folder, while its
// working files live in a home of their own that it never offers for renaming.
void TestFrmMain::startsWhereStartedAndHidesItsWorkingFiles() {
  QTemporaryDir photos;
  touch(photos.path(), "a.jpg");
  for (const char* name : {"oldname", "renlist", "unnameable", "mine.txt"}) {
    touch(home_->path(), name);
  }
  // The window from init() goes before its successor is built. Assigning the new one directly
  // would have both alive for a moment over the same working folder.
  main_.reset();
  main_ = std::make_unique<frmMain>(
      frmMain::StartUp{QFile::encodeName(photos.path()).toStdString(), {}, 0, {}});
  QCOMPARE(main_->dirPath(), QFile::encodeName(photos.path()).toStdString());
  QCOMPARE(shown(child<QListWidget>("File1")), QStringList{"a.jpg"});
  // The start directory given to the window moves only the lists; the home of the working files
  // remains the current directory.
  QCOMPARE(main_->core().state().homepath, QFile::encodeName(home_->path()).toStdString());

  main_->setDirPath(QFile::encodeName(home_->path()).toStdString());
  // Of the four files made there, the three with names of working files are held back, and the
  // user's own file is still listed.
  QCOMPARE(shown(child<QListWidget>("File1")), QStringList{"mine.txt"});
}

// The file dialog first opens in the folder the directory list shows, never in the home of
// the working files; after that in the folder last browsed, until the failure window is
// unloaded. It stands over the main window, and loads no failure window.
void TestFrmMain::fileDialogFirstOpensWhereTheListsAre() {
  QTemporaryDir photos;
  QTemporaryDir elsewhere;
  main_->setDirPath(QFile::encodeName(photos.path()).toStdString());
  QStringList opened;
  QList<QWidget*> over;
  auto browseTo = [&](const QString& dir) {
    // The handler runs later, when the dialog opens, and by then browseTo() has returned. It
    // therefore holds its own copy of the folder, and references only to the two lists that live
    // as long as the test.
    quorbix::uitest::answerNext<QFileDialog>([&opened, &over, dir](QFileDialog* dialog) {
      opened.append(dialog->directory().absolutePath());
      over.append(dialog->parentWidget());
      if (!dir.isEmpty()) dialog->setDirectory(dir);
      // The dialog is cancelled each time, so what is tested is that merely browsing to a folder
      // is remembered.
      dialog->reject();
    });
  };
  browseTo(elsewhere.path());
  main_->core().cmdSaveUndo_Click();
  // Nothing is browsed to this time: the use only records where it opened, and leaves the
  // remembered folder alone. Another button opens it, which shows that the two share one dialog.
  browseTo({});
  main_->core().Cmdundoprev_Click();
  QVERIFY(!main_->core().forms().unnameLoaded());
  // Loads the failure window so that there is one to unload, and the unloading is what makes the
  // dialog forget its folder.
  main_->core().forms().frmUnname();
  main_->core().forms().unloadUnname();
  browseTo({});
  main_->core().cmdSaveUndo_Click();
  QCOMPARE(opened,
           (QStringList{QDir(photos.path()).absolutePath(), QDir(elsewhere.path()).absolutePath(),
                        QDir(photos.path()).absolutePath()}));
  QCOMPARE(over, (QList<QWidget*>{main_.get(), main_.get(), main_.get()}));
}

// Started with FILEs, as a file manager starts it on a selection: the ones the file list
// shows are selected, and one message box at start names each of the others with its reason.
void TestFrmMain::startUpNamesTheFilesNotSelected() {
  QTemporaryDir photos;
  QTemporaryDir elsewhere;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) touch(photos.path(), name);
  touch(photos.path(), "locked.jpg", 0444);
  touch(elsewhere.path(), "d.jpg");
  const std::string dir = QFile::encodeName(photos.path()).toStdString();
  const std::string other = QFile::encodeName(elsewhere.path()).toStdString() + "/d.jpg";
  // Relative names are taken from `dir`. The list mixes files to be selected with one of each kind
  // that cannot be: read-only, missing and in another folder. One name is given twice.
  const auto line = quorbix::ui::parseCommandLine(
      {"quorbix", "c.jpg", "locked.jpg", "gone.jpg", other, "a.jpg", "gone.jpg"}, dir);
  QVERIFY(line.run);

  main_.reset();
  main_ = std::make_unique<frmMain>(frmMain::StartUp{line.listsDir, {}, 0, line.files});
  auto* files = child<QListWidget>("File1");
  QCOMPARE(main_->dirPath(), dir);
  QCOMPARE(shown(files), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
  QList<bool> selected;
  for (int i = 0; i < files->count(); ++i) selected.append(main_->fileSelected(i));
  // By row, not in the order given: c.jpg came first on the command line, yet a.jpg is row 0 and
  // c.jpg row 2.
  QCOMPARE(selected, (QList<bool>{true, false, true}));
  main_->show();
  // With files given, the focus starts in the file list and not in Dir1, where it is otherwise.
  QCOMPARE(main_->focusWidget(), files);
  QCOMPARE(files->currentRow(), 0);

  answers_->press(QMessageBox::Ok);
  main_->tellUnselectedFiles();
  QCOMPARE(answers_->seen().size(), 1);
  QCOMPARE(answers_->seen()[0].title, QStringLiteral("OOPS !"));
  // The reasons follow the order of the command line, and gone.jpg appears once although it was
  // given twice. The file from elsewhere is shown with its full path.
  QCOMPARE(answers_->seen()[0].text,
           "These files named on the command line could not be selected:\n"
           "locked.jpg: It is read-only, and the file list leaves read-only files out.\n"
           "gone.jpg: There is no such file.\n" +
               QString::fromStdString(other) + ": It is not in " + photos.path() +
               ", the folder the lists start in.");
  // Told once: the box does not come back.
  main_->tellUnselectedFiles();
  QCOMPARE(answers_->seen().size(), 1);
  // The selection is what Rename plans: the two files, in the list's order.
  QVERIFY(main_->fileSelected(0) && main_->fileSelected(2));
}

void TestFrmMain::longNamesScrollSidewaysWithTheirNameAsTooltip_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<bool>("whole");  // fits in the list as it is
  QTest::newRow("short") << 5 << true;
  QTest::newRow("wider than the list") << 40 << false;
  // With ".txt" this makes 255 bytes, the longest name that the usual Linux file systems take.
  QTest::newRow("as long as a name can be") << 251 << false;
}

void TestFrmMain::longNamesScrollSidewaysWithTheirNameAsTooltip() {
  QFETCH(int, length);
  QFETCH(bool, whole);
  QTemporaryDir dir;
  const QString name = QString(length, QChar('w')) + ".txt";
  touch(dir.path(), QFile::encodeName(name));
  // A short name that sorts after the w's: its row must be given the list's own tooltip even while
  // the long name widens the list.
  touch(dir.path(), "z.txt");
  main_->setDirPath(QFile::encodeName(dir.path()).toStdString());
  main_->show();
  // Sizes, scroll ranges and tooltips are only final once the window is really on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  auto* files = child<QListWidget>("File1");
  // Carries out a layout the list may have put off, so that the row rectangles and the scroll bar
  // below are up to date.
  files->doItemsLayout();
  QCOMPARE(shown(files), (QStringList{name, "z.txt"}));
  // The list keeps its designed place and size.
  QCOMPARE(files->geometry(), QRect(2040 / 15, 480 / 15, 1695 / 15, 2040 / 15));

  // No entry is cut: every row is as wide as the widest name, and the list scrolls to it.
  const QModelIndex first = files->model()->index(0, 0);
  const int textWidth = QFontMetrics(files->font()).horizontalAdvance(name);
  QVERIFY2(files->visualRect(first).width() >= textWidth,
           qPrintable(QString::number(files->visualRect(first).width())));
  QCOMPARE(files->textElideMode(), Qt::ElideNone);
  // The range of the scroll bar is above 0 exactly when the rows are wider than the view, so a
  // short name must leave nothing to scroll.
  QCOMPARE(files->horizontalScrollBar()->maximum() > 0, !whole);

  // Its tooltip is the whole name when it is wider than the list; otherwise the list's own.
  auto tipAt = [&](int row) {
    QToolTip::hideText();
    const QPoint at = files->visualRect(files->model()->index(row, 0)).topLeft() + QPoint(4, 4);
    QHelpEvent help(QEvent::ToolTip, at, files->viewport()->mapToGlobal(at));
    QApplication::sendEvent(files->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  QCOMPARE(tipAt(0), whole ? QStringLiteral("Select file(s) here.") : name);
  QCOMPARE(tipAt(1), QStringLiteral("Select file(s) here."));
  // A tooltip belongs to the application and not to this window, so it is put away before the next
  // row runs.
  QToolTip::hideText();
}

// Supplies a main() that creates the QApplication and passes the arguments on, so one slot, or one
// row as slot:row, can be run by name.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
