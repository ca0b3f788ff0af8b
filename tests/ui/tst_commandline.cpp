// SPDX-License-Identifier: GPL-3.0-or-later
// A DIRECTORY on the command line is where the main window's lists start.
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "commandline.h"
#include "frmMain.h"

using quorbix::ui::frmMain;

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void directoryIsWhereTheListsStart_data() {
    QTest::addColumn<QString>("argument");
    QTest::newRow("absolute") << QStringLiteral("ABS");
    QTest::newRow("relative") << QStringLiteral("photos");
    QTest::newRow("relative with dots") << QStringLiteral("./photos/../photos/");
  }
  void directoryIsWhereTheListsStart() {
    QFETCH(QString, argument);
    QTemporaryDir cwd;
    QVERIFY(QDir(cwd.path()).mkdir(QStringLiteral("photos")));
    const QString photos = cwd.path() + QStringLiteral("/photos");
    QFile(photos + QStringLiteral("/a.jpg")).open(QIODevice::WriteOnly);
    if (argument == QStringLiteral("ABS")) argument = photos;

    const auto line = quorbix::ui::parseCommandLine({QStringLiteral("quorbix"), argument},
                                                    QFile::encodeName(cwd.path()).toStdString());
    QVERIFY(line.run);
    frmMain main(frmMain::StartUp{line.listsDir, {}, 0});
    QCOMPARE(main.dirPath(), QFile::encodeName(photos).toStdString());
    auto* files = main.findChild<QListWidget*>(QStringLiteral("File1"));
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->item(0)->text(), QStringLiteral("a.jpg"));
  }
  void withoutDirectoryTheCurrentOne() {
    const auto line = quorbix::ui::parseCommandLine({QStringLiteral("quorbix")}, "/some/where");
    QVERIFY(line.run);
    QCOMPARE(line.listsDir, std::string("/some/where"));
  }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
