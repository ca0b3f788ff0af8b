// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedialog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "commandwindow.h"
#include "qtext.h"
#include "rules/texts_windows.h"

namespace quorbix::ui {

namespace {

// Whether Qt names `dir` byte for byte (a name that is not UTF-8 it cannot) and finds a
// directory there.
bool canShow(const QByteArray& dir) {
  const QString name = QFile::decodeName(dir);
  return QFile::encodeName(name) == dir && QFileInfo(name).isDir();
}

// The folder a use opens in: `wanted` itself, or else its nearest parent that Qt can show, or
// else the user's home, or the root where even that has gone. Qt's dialog would open a folder
// it cannot show in the current directory instead, the home of the working files, which users
// need never see.
QString openingFolder(QByteArray wanted) {
  if (wanted.startsWith('/')) {
    for (;;) {
      if (canShow(wanted)) return QFile::decodeName(wanted);
      if (wanted == "/") break;
      const qsizetype slash = wanted.lastIndexOf('/');
      wanted.truncate(slash > 0 ? slash : 1);
    }
  }
  const QString home = QDir::homePath();
  return canShow(QFile::encodeName(home)) ? home : QDir::rootPath();
}

}  // namespace

std::string FileDialog::choose(QWidget* over, DialogKind kind, const std::string& startDir,
                               const std::vector<std::string>& places) {
  // The dialog's settings never change, so each use gets a fresh one with exactly those
  // settings and no file name left from the use before; only the folder last browsed is kept.
  QPointer<QFileDialog> dialog = new QFileDialog(over, toQt(text::unname::kCdgSaveTitle));
  dialog->setObjectName(QStringLiteral("cdgSave"));
  // Qt's own dialog, the same on every desktop (and one that tests can answer).
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setDirectory(openingFolder(lastDir_.isEmpty() ? QByteArray::fromStdString(startDir)
                                                        : QFile::encodeName(lastDir_)));
  const bool save = kind == DialogKind::Save;
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt keeps the side bar in its settings, which every Qt program's dialog shares: the
  // places are shown for this use only, and the side bar is given back as it was.
  const QList<QUrl> usualPlaces = dialog->sidebarUrls();
  if (!places.empty()) {
    QList<QUrl> sidebar = usualPlaces;
    for (const std::string& place : places) {
      const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(place)));
      if (!sidebar.contains(url)) sidebar.append(url);
    }
    dialog->setSidebarUrls(sidebar);
  }

  int result = QDialog::Rejected;
  {
    const FocusReturn back(over);
    result = dialog->exec();
  }
  if (dialog == nullptr) return {};
  if (!places.empty()) dialog->setSidebarUrls(usualPlaces);
  lastDir_ = dialog->directory().absolutePath();
  const QStringList chosen = dialog->selectedFiles();
  delete dialog;
  if (result != QDialog::Accepted || chosen.isEmpty()) return {};
  return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace quorbix::ui
