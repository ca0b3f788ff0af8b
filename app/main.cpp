// SPDX-License-Identifier: GPL-3.0-or-later
// Quorbix: renames many files of one directory in one go.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "commandline.h"
#include "endsignals.h"
#include "frmMain.h"
#include "platformchoice.h"
#include "qtext.h"
#include "rules/history.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/texts_program.h"
#include "system/workhome.h"

using quorbix::ui::frmMain;

namespace {

QtMessageHandler qtHandler = nullptr;
// The platforms Qt was told to start on; empty when QT_QPA_PLATFORM chose.
std::string qtPlatform;

// While Qt starts on the display: a platform that fails in a way the check before did not
// foresee ends the program with one line and the no-display status, not with Qt's abort.
void startingQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    using namespace quorbix::text;
    const auto value = [](const char* set) { return std::string_view(set != nullptr ? set : ""); };
    const std::string told =
        qtPlatform.empty() ? "" : quorbix::joined({kQtToldPlatform, qtPlatform, kQtListGap});
    const std::string line = quorbix::joined(
        {kNoDisplay, kQtNotStarted, told, kQtDisplay, value(std::getenv("DISPLAY")), kQtListGap,
         kQtWaylandDisplay, value(std::getenv("WAYLAND_DISPLAY")), kQtListGap, kQtPlatform,
         value(std::getenv("QT_QPA_PLATFORM")), kQtNotStartedEnd});
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(quorbix::ui::kExitNoDisplay);
  }
  qtHandler(type, context, message);
}

// The one line of a failure nobody foresaw, before the window exists or after it is gone.
void failed(std::string_view what) {
  std::fputs(
      (quorbix::joined({quorbix::text::kCommand, quorbix::text::kLineGap, what}) + "\n").c_str(),
      stderr);
}

int run(int argc, char* argv[]) {
  // The command line is read before any window exists, and before the current directory is
  // needed: --help, --version and a wrong argument need neither a display nor a current
  // directory that is still there.
  const std::vector<std::string> args(argv, argv + argc);
  int cwdError = 0;
  const std::string cwd = quorbix::ui::currentDirectory(cwdError);
  const quorbix::ui::CommandLine line = quorbix::ui::parseCommandLine(args, cwd, cwdError);
  if (!line.run) return quorbix::ui::printAnswer(line, stdout, stderr);
  const quorbix::ui::PlatformChoice platform =
      quorbix::ui::choosePlatform(quorbix::ui::displayEnv());
  if (!platform.problem.empty()) {
    std::fputs((platform.problem + "\n").c_str(), stderr);
    return quorbix::ui::kExitNoDisplay;
  }

  // Qt gets none of the arguments: the program takes none of Qt's own options, and a FILE
  // named "-platform" or "-style" after "--" is a file, not an instruction to Qt. It is told
  // only the platform chosen for it, which, unlike QT_QPA_PLATFORM, the programs the window
  // starts (the help viewer) do not inherit.
  std::string programName(quorbix::text::kCommand);
  char platformOption[] = "-platform";
  qtPlatform = platform.platform;
  std::vector<char*> qtArgv{argc > 0 && argv[0] != nullptr ? argv[0] : programName.data()};
  if (!qtPlatform.empty()) qtArgv.insert(qtArgv.end(), {platformOption, qtPlatform.data()});
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);
  qtHandler = qInstallMessageHandler(startingQt);
  QApplication app(qtArgc, qtArgv.data());
  qInstallMessageHandler(qtHandler);
  // From here on logging out ends the program as EXIT does, also while the main window loads.
  quorbix::ui::catchEndSignals();
  QApplication::setApplicationName(quorbix::ui::toQt(quorbix::text::kCommand));
  // Lets a desktop (Wayland docks in particular) match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quorbix.Quorbix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorbix.png")));

  // The lists start where the program was started (or in DIRECTORY, or in the folder of the
  // FILEs); the working files live in a home of their own, one per running program, made
  // current before the main window loads.
  frmMain::StartUp start{line.listsDir, {}, 0, line.files};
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
  const QString readme = quorbix::ui::toQt(quorbix::text::kReadme);
  const QStringList candidates{
      appDir.filePath(quorbix::ui::toQt(quorbix::text::kInstalledHelpDir) + readme),
      appDir.filePath(readme)};
  for (const QString& candidate : candidates) {
    if (QFileInfo::exists(candidate)) {
      main.core().setInstalledReadme(quorbix::ui::fromQt(QDir::cleanPath(candidate)));
      break;
    }
  }
  main.show();
  if (!home.ok()) {
    main.messageBox(home.problem(), std::string(quorbix::text::kTitleOops), quorbix::Buttons::Ok);
  }
  main.tellUnselectedFiles();
  main.offerInterruptedBatch();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  // Whatever goes wrong, the program ends with a line that says what, never with an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    failed(e.what());
  } catch (...) {
    failed(quorbix::text::kUnexpectedFailure);
  }
  return quorbix::ui::kExitFailed;
}
