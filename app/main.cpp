// Quorbix: renames many files of one directory in one go.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "frmMain.h"
#include "uiglue.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorbix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorbix.png")));

  frmMain main;
  // ReadMe falls back to the copy installed with the program when the start-up directory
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
  return QApplication::exec();
}
