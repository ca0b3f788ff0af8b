// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: a DIRECTORY is where the main window's lists start; FILEs are selected in
// the file list of their folder, and those that cannot be are named at start; a command line
// that cannot be used is refused with one line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "commandline.h"
#include "frmMain.h"
#include "uitest.h"

using quorbix::ui::frmMain;

namespace {

// Puts the program's name in front, where argv[0] stands, since the tests' names are only what
// follows it. Names go over byte for byte: "caf\xe9.txt" stays invalid UTF-8 and "" stays an empty
// argument, both of which rows depend on.
std::vector<std::string> commandLine(const QByteArrayList& names) {
  std::vector<std::string> args{"quorbix"};
  for (const QByteArray& name : names) args.push_back(name.toStdString());
  return args;
}

// Makes an empty file, or empties one that is there. It takes bytes, not a QString, so that names
// that are not valid UTF-8 can be made. A QVERIFY2 that fails here marks the test as failed but
// returns only from this helper; the calling test goes on.
void touch(const QByteArray& path, mode_t mode = 0644) {
  // `mode` counts for later opens, not for the one that creates the file, so 0444 with O_WRONLY
  // still works for a file that is not there yet. The umask may take bits away.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  QVERIFY2(fd >= 0, path.constData());
  ::close(fd);
}

// Removes one file when it goes out of scope, also when a QVERIFY ends the test early. Declare it
// after the QTemporaryDir the file lies in: destruction runs backwards, so the file is gone before
// the directory is removed.
struct UnlinkAtEnd {
  QByteArray path;
  ~UnlinkAtEnd() { ::unlink(path.constData()); }
};

// The names the file list has selected, in its order.
QStringList selectedNames(frmMain& main) {
  QStringList names;
  for (int i = 0; i < main.fileCount(); ++i) {
    // The name is decoded as UTF-8 here, so a byte that is not valid comes out as U+FFFD, and
    // expected names have to be written that way.
    if (main.fileSelected(i)) names.append(QString::fromStdString(main.fileName(i)));
  }
  return names;
}

}  // namespace

// Each test hands parseCommandLine its arguments and a current directory as plain values, so the
// process's own current directory is never changed. Where a window matters, the parsed result goes
// into frmMain::StartUp, as the lists' directory and the files to select. The tests share no
// state: each that needs files makes them in its own temporary directory.
class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void directoryIsWhereTheListsStart_data() {
    QTest::addColumn<QString>("argument");
    // ABS stands for the absolute path of photos, which is not known until the test has made its
    // temporary directory.
    QTest::newRow("absolute") << QStringLiteral("ABS");
    QTest::newRow("relative") << QStringLiteral("photos");
    QTest::newRow("relative with dots") << QStringLiteral("./photos/../photos/");
    // "jump" leads to photos/inner, so its ".." is photos, as the system reads it.
    QTest::newRow("a link, then ..") << QStringLiteral("jump/..");
    QTest::newRow("a link, then ../") << QStringLiteral("jump/../");
    // Followed step by step: jump is photos/inner, the first ".." is photos, the second the
    // current directory, and photos lies in that. Shortened as text, the path would leave the
    // temporary directory.
    QTest::newRow("a link, then .., then a name") << QStringLiteral("jump/../../photos");
    // Shown where it is, as "tophotos/" and "jump/.." are.
    QTest::newRow("a link to it") << QStringLiteral("tophotos");
  }
  void directoryIsWhereTheListsStart() {
    QFETCH(QString, argument);
    QTemporaryDir cwd;
    QVERIFY(QDir(cwd.path()).mkdir(QStringLiteral("photos")));
    const QString photos = cwd.path() + QStringLiteral("/photos");
    // The temporary QFile closes at the end of the statement and leaves an empty a.jpg, the one
    // entry the file list has to show.
    QFile(photos + QStringLiteral("/a.jpg")).open(QIODevice::WriteOnly);
    QVERIFY(QDir(photos).mkdir(QStringLiteral("inner")));
    QVERIFY(QFile::link(photos + QStringLiteral("/inner"), cwd.path() + QStringLiteral("/jump")));
    QVERIFY(QFile::link(photos, cwd.path() + QStringLiteral("/tophotos")));
    if (argument == QStringLiteral("ABS")) argument = photos;

    const auto line =
        quorbix::ui::parseCommandLine({"quorbix", QFile::encodeName(argument).toStdString()},
                                      QFile::encodeName(cwd.path()).toStdString());
    QVERIFY(line.run);
    // A directory sets only where the lists start; it must not turn up among the files to select
    // as well.
    QVERIFY(line.files.empty());
    frmMain main(frmMain::StartUp{line.listsDir, {}, 0, {}});
    // One expected path for all rows: links followed, dots resolved and no "/" at the end, however
    // the argument was spelt.
    QCOMPARE(main.dirPath(), QFile::encodeName(photos).toStdString());
    auto* files = main.findChild<QListWidget*>(QStringLiteral("File1"));
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->item(0)->text(), QStringLiteral("a.jpg"));
    QVERIFY(!main.fileSelected(0));
  }
  void withoutDirectoryTheCurrentOne() {
    // The test makes no such directory: without a name the current directory is passed on as
    // given.
    const auto line = quorbix::ui::parseCommandLine({"quorbix"}, "/some/where");
    QVERIFY(line.run);
    QCOMPARE(line.listsDir, std::string("/some/where"));
  }

  // Every row starts in a fresh folder ROOT holding the files below, and names FILEs on the
  // command line relative to it (or absolute). The lists must start in `listsDir`, exactly
  // `selected` must be selected there, and the start-up message must name `unselected`.
  void filesAreSelected_data() {
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QString>("listsDir");        // below ROOT
    QTest::addColumn<QStringList>("selected");    // in the list's order
    QTest::addColumn<QStringList>("unselected");  // the message's lines

    // The name goes in front of this. For an empty name nothing does, so the constant alone is the
    // expected line.
    const QString missing = QStringLiteral(": There is no such file.");
    QTest::newRow("one file") << QByteArrayList{"b.jpg"} << "" << QStringList{"b.jpg"}
                              << QStringList{};
    QTest::newRow("several, in the list's order")
        << QByteArrayList{"c.txt", "a.jpg", "b.jpg"} << "" << QStringList{"a.jpg", "b.jpg", "c.txt"}
        << QStringList{};
    QTest::newRow("absolute") << QByteArrayList{"ROOT/sub/d.jpg", "ROOT/sub/e.jpg"} << "sub"
                              << QStringList{"d.jpg", "e.jpg"} << QStringList{};
    // Both paths come back to ROOT: sub/./../b.jpg goes into sub, stays there, and leaves it
    // again.
    QTest::newRow("relative with dots") << QByteArrayList{"./sub/../a.jpg", "sub/./../b.jpg"} << ""
                                        << QStringList{"a.jpg", "b.jpg"} << QStringList{};
    // The first name decides the folder, not the majority or the last. a.jpg exists, so its line
    // gives the folder as the reason and not a missing file.
    QTest::newRow("another folder: lists in the first's")
        << QByteArrayList{"sub/d.jpg", "a.jpg", "sub/e.jpg"} << "sub"
        << QStringList{"d.jpg", "e.jpg"}
        << QStringList{"a.jpg: It is not in ROOT/sub, the folder the lists start in."};
    // "jump" leads to sub/inner: its ".." is sub, as `ls jump/..` shows, not ROOT, where the
    // text alone would lead.
    QTest::newRow("a link, then ..")
        << QByteArrayList{"jump/../e.jpg", "jump/../d.jpg", "a.jpg"} << "sub"
        << QStringList{"d.jpg", "e.jpg"}
        << QStringList{"a.jpg: It is not in ROOT/sub, the folder the lists start in."};
    // jump/../a.jpg is sub/a.jpg, which is not there, although ROOT/a.jpg is. Its folder sub
    // exists all the same and so becomes the lists' folder, which leaves the real a.jpg outside
    // it.
    QTest::newRow("a link, then .., to a file of the link's folder")
        << QByteArrayList{"jump/../a.jpg", "a.jpg"} << "sub" << QStringList{}
        << QStringList{"jump/../a.jpg" + missing,
                       "a.jpg: It is not in ROOT/sub, the folder the lists start in."};
    QTest::newRow("absolute, a link, then ..")
        << QByteArrayList{"ROOT/jump/../d.jpg"} << "sub" << QStringList{"d.jpg"} << QStringList{};
    // Only the links on the way to a file are followed, not the last name: tod.jpg leads to
    // sub/d.jpg but counts as an entry of ROOT.
    QTest::newRow("a link to a file of another folder is the link")
        << QByteArrayList{"tod.jpg", "b.jpg"} << "" << QStringList{"b.jpg", "tod.jpg"}
        << QStringList{};
    QTest::newRow("missing") << QByteArrayList{"a.jpg", "nope.jpg"} << "" << QStringList{"a.jpg"}
                             << QStringList{"nope.jpg" + missing};
    // A file that is missing still decides the folder as long as its folder exists; compare the
    // next row, where that is gone too.
    QTest::newRow("first missing: lists in its folder")
        << QByteArrayList{"sub/nope.jpg", "a.jpg", "sub/d.jpg"} << "sub" << QStringList{"d.jpg"}
        << QStringList{"sub/nope.jpg" + missing,
                       "a.jpg: It is not in ROOT/sub, the folder the lists start in."};
    QTest::newRow("missing folder: lists in the next file's")
        << QByteArrayList{"gone/x.jpg", "b.jpg"} << "" << QStringList{"b.jpg"}
        << QStringList{"gone/x.jpg" + missing};
    QTest::newRow("read-only")
        << QByteArrayList{"ro.txt", "a.jpg"} << "" << QStringList{"a.jpg"}
        << QStringList{"ro.txt: It is read-only, and the file list leaves read-only files out."};
    QTest::newRow("a pipe")
        << QByteArrayList{"a.jpg", "pipe"} << "" << QStringList{"a.jpg"}
        << QStringList{
               "pipe: It is not a regular file or a link to one, and the file list shows only "
               "those."};
    // The link itself exists, only its target does not, so the reason differs from that of a
    // missing file.
    QTest::newRow("a link that leads nowhere")
        << QByteArrayList{"dangling", "a.jpg"} << "" << QStringList{"a.jpg"}
        << QStringList{
               "dangling: It is not a regular file or a link to one, and the file list shows "
               "only those."};
    QTest::newRow("a name the list cannot show")
        << QByteArrayList{"a.jpg", "two > one.txt"} << "" << QStringList{"a.jpg"}
        << QStringList{
               "two > one.txt: Its name holds a line break or \" >\", which the working files "
               "cannot carry, so the file list leaves it out."};
    QTest::newRow("a folder among files")
        << QByteArrayList{"a.jpg", "sub"} << "" << QStringList{"a.jpg"}
        << QStringList{
               "sub: It is a folder. A folder is named on its own, as the only name, to start "
               "the lists in it."};
    // The "/" at the end asks for a folder, so the system's own error text is given although b.jpg
    // exists.
    QTest::newRow("a file in place of a folder")
        << QByteArrayList{"a.jpg", "b.jpg/"} << "" << QStringList{"a.jpg"}
        << QStringList{"b.jpg/: It cannot be looked at: Not a directory"};
    QTest::newRow("an empty name")
        << QByteArrayList{"a.jpg", ""} << "" << QStringList{"a.jpg"} << QStringList{missing};
    // "--" ends the options and is no file itself. The selection comes bytewise: "--y.txt", "-h"
    // and "-x.txt" differ first in their second byte, and "-" sorts before "h" and "h" before "x";
    // "a.jpg" follows them all.
    QTest::newRow("\"-\" names after --")
        << QByteArrayList{"--", "-x.txt", "--y.txt", "-h", "a.jpg"} << ""
        << QStringList{"--y.txt", "-h", "-x.txt", "a.jpg"} << QStringList{};
    QTest::newRow("not valid UTF-8")
        << QByteArrayList{"caf\xe9.txt", "b.jpg"} << ""
        << QStringList{"b.jpg", "caf\xef\xbf\xbd.txt"} << QStringList{};
    // Naming a.jpg again must not undo its selection. The parser keeps all four names, as the
    // count in the test shows, so the repeated line is dropped only when the message is made.
    QTest::newRow("named twice, told once")
        << QByteArrayList{"a.jpg", "nope.jpg", "a.jpg", "nope.jpg"} << "" << QStringList{"a.jpg"}
        << QStringList{"nope.jpg" + missing};
    QTest::newRow("a 4096-byte path") << QByteArrayList{"LONG a.jpg", "b.jpg"} << ""
                                      << QStringList{"a.jpg", "b.jpg"} << QStringList{};
    QTest::newRow("300 arguments")
        << QByteArrayList{"MANY"} << "many" << QStringList{"MANY"} << QStringList{};
  }
  void filesAreSelected() {
    QFETCH(QByteArrayList, names);
    QFETCH(QString, listsDir);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, unselected);

    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(tmp.path());
    // QDir cannot name a file that is not valid UTF-8, so it goes by its bytes.
    const UnlinkAtEnd latin1{root + "/caf\xe9.txt"};
    QVERIFY(::mkdir(root + "/sub", 0755) == 0);
    for (const char* name : {"a.jpg", "b.jpg", "c.txt", "-x.txt", "--y.txt", "-h", "two > one.txt"})
      touch(root + "/" + name);
    touch(root + "/caf\xe9.txt");
    touch(root + "/ro.txt", 0444);
    touch(root + "/sub/d.jpg");
    touch(root + "/sub/e.jpg");
    QVERIFY(::mkfifo(root + "/pipe", 0644) == 0);
    QVERIFY(::symlink("nowhere", root + "/dangling") == 0);
    QVERIFY(::mkdir(root + "/sub/inner", 0755) == 0);
    QVERIFY(::symlink("sub/inner", root + "/jump") == 0);
    QVERIFY(::symlink("sub/d.jpg", root + "/tod.jpg") == 0);

    QByteArrayList given;
    for (const QByteArray& name : names) {
      if (name == "MANY") {
        // Hundreds of arguments, as a shell's "*" gives them.
        QVERIFY(::mkdir(root + "/many", 0755) == 0);
        // Drops the row's placeholder "MANY"; the loop fills in the real names.
        selected.clear();
        for (int i = 0; i < 300; ++i) {
          // Counting from 1000 keeps four digits in each number, n1000 to n1299, so the order they
          // are made in is also the list's sorted order.
          const QByteArray file = "many/n" + QByteArray::number(1000 + i) + ".txt";
          touch(root + "/" + file);
          given.append(file);
          // Takes off the five bytes of "many/": the list shows names without their folder.
          selected.append(QString::fromLatin1(file.mid(5)));
        }
      } else if (name.startsWith("LONG ")) {
        // As long as a path can be, and still naming a file of ROOT.
        QByteArray path = name.mid(5);
        while (path.size() < 4096) path.prepend(path.size() % 2 == 0 ? "./" : "/");
        // "a.jpg" has 5 bytes, so one "/" makes it 6, and each "./" after that adds 2. The length
        // stays even and lands on 4096 exactly instead of stepping over it.
        QCOMPARE(path.size(), 4096);
        given.append(path);
      } else {
        // Works on a copy, as replace changes the array it is called on and the row's name is
        // const.
        given.append(QByteArray(name).replace("ROOT", root));
      }
    }
    const auto line = quorbix::ui::parseCommandLine(commandLine(given), root.toStdString());
    QVERIFY2(line.run, line.error.c_str());
    // Every name given is kept, whether repeated, empty or missing; only "--" goes. The row with
    // "--" gives 5 arguments and 4 files.
    QCOMPARE(line.files.size(), static_cast<std::size_t>(given.size() - given.count("--")));

    quorbix::uitest::ModalAnswers answers;
    frmMain main(frmMain::StartUp{line.listsDir, {}, 0, line.files});
    const QByteArray expectedDir = listsDir.isEmpty() ? root : root + "/" + listsDir.toUtf8();
    QCOMPARE(main.dirPath(), expectedDir.toStdString());
    // The constructor has already made the selection: this is checked before the window is shown
    // and before the message.
    QCOMPARE(selectedNames(main), selected);

    // The answer has to be ready before tellUnselectedFiles, since the box it opens waits to be
    // closed.
    if (!unselected.isEmpty()) answers.press(QMessageBox::Ok);
    main.show();
    main.tellUnselectedFiles();
    QVERIFY(answers.done());
    if (unselected.isEmpty()) {
      QVERIFY(answers.seen().isEmpty());
    } else {
      QCOMPARE(answers.seen().size(), 1);
      QCOMPARE(answers.seen()[0].title, QStringLiteral("OOPS !"));
      // The whole text is compared, so the lines' order counts and an extra line fails the test.
      // ROOT in a reason becomes the real path here.
      const QString expected =
          QStringLiteral("These files named on the command line could not be selected:\n") +
          unselected.join('\n').replace(QStringLiteral("ROOT"), QString::fromUtf8(root));
      QCOMPARE(answers.seen()[0].text, expected);
    }
  }

  // However many FILEs cannot be selected, the message names the first 20 and counts the
  // rest, and a long name is cut in the middle, so its box fits on the screen. Each row names
  // a.jpg, which is selected, then `missing` names "nopeNNNNN" + `middle` + ".jpg" that are not
  // there; `head` and `tail` are the characters of each shown before and after "...", 0 when
  // it is shown whole.
  void manyUnselectedAreCounted_data() {
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    QTest::addColumn<QString>("last");  // the line that counts the rest; empty when none does
    QTest::newRow("20: all named") << 20 << QString() << 0 << 0 << QString();
    QTest::newRow("21: one more") << 21 << QString() << 0 << 0 << QStringLiteral("... and 1 more.");
    QTest::newRow("10000") << 10000 << QString() << 0 << 0 << QStringLiteral("... and 9980 more.");
    // 9 bytes of "nope10000", 47 of "x" and 4 of ".jpg" make 60, the longest name shown whole
    // here.
    QTest::newRow("60 bytes: whole") << 20 << QString(47, 'x') << 0 << 0 << QString();
    // These names have 253 bytes. 19 from the front, "..." and 38 from the end make 60 again.
    QTest::newRow("long names: cut") << 20 << QString(240, 'x') << 19 << 38 << QString();
    // Three bytes each: the cut falls inside one, so that one is left out on each side.
    QTest::newRow("long names: cut between characters")
        << 21 << QString(30, QChar(0x20AC)) << 12 << 15 << QStringLiteral("... and 1 more.");
  }
  void manyUnselectedAreCounted() {
    QFETCH(int, missing);
    QFETCH(QString, middle);
    QFETCH(int, head);
    QFETCH(int, tail);
    QFETCH(QString, last);
    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(tmp.path());
    touch(root + "/a.jpg");
    // a.jpg comes first, so the lists start in ROOT and one file is there to be selected.
    QByteArrayList names{"a.jpg"};
    QStringList expected{
        QStringLiteral("These files named on the command line could not be selected:")};
    for (int i = 0; i < missing; ++i) {
      // 10000 + i has five digits even for the last of 10000 names, 19999, so all names of a row
      // are equally long and are cut at the same places.
      const QString name = QStringLiteral("nope%1%2.jpg").arg(10000 + i).arg(middle);
      names.append(name.toUtf8());
      // Names past the twentieth still go on the command line, but no line of their own is
      // expected for them.
      if (i >= 20) continue;
      // Counts characters, while the limits of 19 and 38 are bytes. With three-byte characters,
      // the front keeps 9 + 3 * 3 = 18 bytes, 12 characters, as one more would make 21; the end
      // keeps 4 + 11 * 3 = 37 bytes, 15 characters, as one more would make 40.
      const QString shown = head == 0 ? name : name.left(head) + "..." + name.right(tail);
      expected.append(shown + QStringLiteral(": There is no such file."));
    }
    if (!last.isEmpty()) expected.append(last);
    const auto line = quorbix::ui::parseCommandLine(commandLine(names), root.toStdString());
    QVERIFY(line.run);

    frmMain main(frmMain::StartUp{line.listsDir, {}, 0, line.files});
    QCOMPARE(selectedNames(main), QStringList{"a.jpg"});
    quorbix::uitest::ModalAnswers answers;
    int boxHeight = 0;
    int screenHeight = 0;
    // The box can be measured only while it is open, so the answer is a function that reads both
    // heights first and then closes it with OK.
    answers.then([&](QWidget* box) {
      boxHeight = box->frameGeometry().height();
      screenHeight = box->screen()->availableGeometry().height();
      qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    main.show();
    main.tellUnselectedFiles();
    QVERIFY(answers.done());
    QCOMPARE(answers.seen().size(), 1);
    // Compared line by line: for 10000 missing files that is the heading, 20 names and the
    // counting line, 22 in all.
    QCOMPARE(answers.seen()[0].text.split('\n'), expected);
    // Both heights stay 0 if no box opens, which would pass here; the checks on `answers` above
    // rule that out.
    QVERIFY2(boxHeight <= screenHeight,
             qPrintable(QStringLiteral("a box %1 pixels high on a screen of %2")
                            .arg(boxHeight)
                            .arg(screenHeight)));
  }

  void refused_data() {
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<bool>("cwdGone");
    QTest::addColumn<QByteArray>("error");
    // The error is kept as bytes, so the row whose option holds \xe9 can expect that byte back
    // unchanged.
    auto row = [](const char* name, const QByteArrayList& names, bool cwdGone, const char* error) {
      QTest::newRow(name) << names << cwdGone << QByteArray(error);
    };

    // The only name given leaves nothing to open, so it is refused here, whereas a missing file
    // among others is reported by the window.
    row("one name that is not there", {"nope"}, false, "quorbix: nope: No such file or directory");
    row("a file named as a folder", {"a.jpg/"}, false, "quorbix: a.jpg/: Not a directory");
    row("an empty name", {""}, false, "quorbix: : No such file or directory");
    row("two directories", {"sub", "."}, false, "quorbix: only one DIRECTORY may be given");
    // sub exists but does not help: among several names a folder is no place to start. With no
    // file's folder left to use, the first name is the one reported.
    row("files whose folders are not there", {"gone/a.jpg", "sub", "gone/b.jpg"}, false,
        "quorbix: gone/a.jpg: No such file or directory");
    row("unknown option", {"--bogus"}, false, "quorbix: Unknown option 'bogus'.");
    // A single "-" begins a long option too: the message names all of "x.txt", not just the letter
    // "x".
    row("a \"-\" name before --", {"-x.txt", "a.jpg"}, false, "quorbix: Unknown option 'x.txt'.");
    row("Qt's own option", {"-platform", "offscreen"}, false,
        "quorbix: Unknown option 'platform'.");
    row("--help-all", {"--help-all"}, false, "quorbix: Unknown option 'help-all'.");
    row("an option with a value", {"--version=2"}, false,
        "quorbix: Unexpected value after '--version'.");
    row("an unknown option that is not valid UTF-8", {"--caf\xe9"}, false,
        "quorbix: Unknown option 'caf\xe9'.");
    // With no name and no current directory there is nowhere to start, so the message also says
    // what to give.
    row("current directory gone, no name", {}, true,
        "quorbix: the current directory cannot be read: No such file or directory; name a "
        "DIRECTORY to start in");
    row("current directory gone, a relative name", {"a.jpg"}, true,
        "quorbix: a.jpg: the current directory cannot be read: No such file or directory");
  }
  void refused() {
    QFETCH(QByteArrayList, names);
    QFETCH(bool, cwdGone);
    QFETCH(QByteArray, error);
    QTemporaryDir tmp;
    const QByteArray root = QFile::encodeName(tmp.path());
    touch(root + "/a.jpg");
    QVERIFY(::mkdir(root + "/sub", 0755) == 0);
    // The names are relative to ROOT, which the test does not make current: a name that
    // reached the file system from the test's own directory would show.
    const auto line = quorbix::ui::parseCommandLine(
        commandLine(names), cwdGone ? std::string() : root.toStdString(), cwdGone ? ENOENT : 0);
    // A refusal means no window, exit status 2 and the message in `error` alone; `output` is for
    // text that was asked for, such as the help.
    QVERIFY(!line.run);
    QCOMPARE(line.status, 2);
    QCOMPARE(QByteArray::fromStdString(line.error), error);
    QVERIFY(line.output.empty());
  }

  void withoutCurrentDirectoryAnAbsoluteNameStillWorks() {
    QTemporaryDir tmp;
    const std::string root = QFile::encodeName(tmp.path()).toStdString();
    touch(QByteArray::fromStdString(root + "/a.jpg"));
    // An empty current directory comes with the errno that tells why it could not be read; ENOENT
    // gives the "No such file or directory" in the messages.
    auto line = quorbix::ui::parseCommandLine({"quorbix", root}, {}, ENOENT);
    QVERIFY(line.run);
    QCOMPARE(line.listsDir, root);
    // The absolute first name settles the folder, so the relative b.jpg no longer stops the start.
    // It stays in `files`, and its problem is told afterwards.
    line = quorbix::ui::parseCommandLine({"quorbix", root + "/a.jpg", "b.jpg"}, {}, ENOENT);
    QVERIFY(line.run);
    QCOMPARE(line.listsDir, root);
    QCOMPARE(quorbix::ui::givenFileProblem(line.files.at(1), root),
             std::string("It is named from the current directory, which cannot be read: No "
                         "such file or directory"));
    // --help and --version need no current directory either.
    QVERIFY(!quorbix::ui::parseCommandLine({"quorbix", "--version"}, {}, ENOENT).output.empty());
  }

  void helpListsOnlyTheProgramsOwnOptions_data() {
    QTest::addColumn<QByteArray>("option");
    QTest::newRow("--help") << QByteArray("--help");
    QTest::newRow("-h") << QByteArray("-h");
  }
  void helpListsOnlyTheProgramsOwnOptions() {
    QFETCH(QByteArray, option);
    const auto line = quorbix::ui::parseCommandLine({"quorbix", option.toStdString()}, "/");
    QVERIFY(!line.run);
    // Help that was asked for is a success, so the status is 0, unlike the 2 of a refusal, though
    // no window opens in either case.
    QCOMPARE(line.status, 0);
    const QString help = QString::fromStdString(line.output);
    // The "\n" is part of the comparison, so nothing may follow on the usage line.
    QVERIFY2(help.startsWith("Usage: quorbix [options] [DIRECTORY | FILE...]\n"), qPrintable(help));
    QVERIFY(help.contains("-h, --help"));
    QVERIFY(help.contains("-v, --version"));
    QVERIFY(help.contains("\"--\""));
    // Qt's parser can offer --help-all for its own options; here it is refused as unknown, so the
    // help must not mention it.
    QVERIFY2(!help.contains("help-all"), qPrintable(help));
    QVERIFY(!help.contains("<executable_name>"));
  }
};

// Makes the application object that the widgets need before any test creates a frmMain, then runs
// the private slots, calling each with a matching _data slot once per row.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
