// SPDX-License-Identifier: GPL-3.0-or-later
#include "filedialog.h"

#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "commandwindow.h"
#include "qtext.h"

namespace quorbix::ui {

std::string FileDialog::choose(QWidget* over, DialogKind kind, const std::string& startDir,
                               const std::vector<std::string>& places) {
  // The dialog's settings never change, so each use gets a fresh one with exactly those
  // settings and no file name left from the use before; only the folder last browsed is kept.
  QPointer<QFileDialog> dialog = new QFileDialog(over, QStringLiteral("SAVE UNNAMEABLE FILES"));
  dialog->setObjectName(QStringLiteral("cdgSave"));
  // Qt's own dialog, the same on every desktop (and one that tests can answer).
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // Never the program's own working directory, which users need never see.
  if (lastDir_.isEmpty()) lastDir_ = toQt(startDir);
  if (!lastDir_.isEmpty()) dialog->setDirectory(lastDir_);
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
