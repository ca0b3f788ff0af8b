// SPDX-License-Identifier: GPL-3.0-or-later
// Quorbix: renames many files of one directory in one go.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "commandline.h"
#include "endsignals.h"
#include "frmMain.h"
#include "history.h"
#include "posixfileops.h"
#include "qtext.h"
#include "texts.h"
#include "workhome.h"

using quorbix::ui::frmMain;

int main(int argc, char* argv[]) {
  quorbix::PosixFileOps files;
  // The command line is read before any window exists: --help, --version and a wrong
  // argument need no display.
  QStringList args;
  for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  const quorbix::ui::CommandLine line = quorbix::ui::parseCommandLine(args, files.currentDir());
  if (!line.run) {
    std::fputs((line.status == 0 ? line.output : line.error + "\n").c_str(),
               line.status == 0 ? stdout : stderr);
    return line.status;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorbix"));
  // Lets a desktop (Wayland docks in particular) match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quorbix.Quorbix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorbix.png")));

  // The lists start where the program was started (or in DIRECTORY); the working files live
  // in a home of their own, one per running program, made current before the main window
  // loads.
  frmMain::StartUp start{line.listsDir, {}, 0};
  const std::string stateBase =
      quorbix::stateBase(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  quorbix::WorkHome home = quorbix::WorkHome::claim(stateBase);
  if (!home.enter()) {
    start.homeDir = home.dir();
    start.homeError = home.error();
  }

  frmMain main(start);
  // Every batch leaves its undo file in the history beside the numbered homes.
  main.core().setHistoryDir(quorbix::historyDir(stateBase));
  quorbix::ui::closeOnEndSignals(&main);
  // ReadMe falls back to the copy installed with the program when the current directory
  // holds no "readme.txt": the installed tree first, then the one next to a built binary.
  const QDir appDir(QCoreApplication::applicationDirPath());
  const QStringList candidates{appDir.filePath(QStringLiteral("../share/quorbix/readme.txt")),
                               appDir.filePath(QStringLiteral("readme.txt"))};
  for (const QString& candidate : candidates) {
    if (QFileInfo::exists(candidate)) {
      main.setInstalledReadme(quorbix::ui::fromQt(QDir::cleanPath(candidate)));
      break;
    }
  }
  main.show();
  if (!home.ok()) {
    main.messageBox(home.problem(), std::string(quorbix::text::kTitleOops), quorbix::Buttons::Ok);
  }
  return QApplication::exec();
}
