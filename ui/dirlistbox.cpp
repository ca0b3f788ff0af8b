// SPDX-License-Identifier: GPL-3.0-or-later
#include "dirlistbox.h"

#include <QKeyEvent>
#include <QStyle>
#include <vector>

#include "qtext.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "system/dirlist.h"

namespace quorbix::ui {

namespace {
constexpr int kPathRole = Qt::UserRole;

QByteArray toBytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}
}  // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  // Enter and a double click (or a single one where the style activates on it) open an entry.
  connect(this, &QListWidget::itemActivated, this, &DirListBox::openItem);
}

bool DirListBox::canEnter(const std::string& dir) {
  try {
    (void)quorbix::listSubdirs(dir);
    return true;
  } catch (const quorbix::FileError&) {
    return false;
  }
}

void DirListBox::setPath(const std::string& path) {
  path_ = quorbix::normalizedPath(path);
  fill();
  emit changed();
}

void DirListBox::openItem(QListWidgetItem* item) {
  if (item == nullptr) return;
  const QByteArray target = item->data(kPathRole).toByteArray();
  setPath(target.toStdString());
}

void DirListBox::fill() {
  std::vector<std::string> subdirs;
  try {
    subdirs = quorbix::listSubdirs(path_);
  } catch (const quorbix::FileError&) {
    // An unreadable directory is entered all the same and shows no subdirectories; the file
    // list below it stays empty too.
  }

  setUpdatesEnabled(false);
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

  // The chain from the root down to the current directory, each one step further in.
  std::vector<std::string> chain{"/"};
  for (std::size_t pos = 1; pos < path_.size();) {
    std::size_t end = path_.find('/', pos);
    if (end == std::string::npos) end = path_.size();
    chain.push_back(path_.substr(0, end));
    pos = end + 1;
  }
  int depth = 0;
  QListWidgetItem* current = nullptr;
  for (const std::string& dir : chain) {
    const std::string name = dir == "/" ? "/" : dir.substr(dir.rfind('/') + 1);
    auto* item =
        new QListWidgetItem(open, QString(depth * 2, QChar(' ')) + quorbix::ui::nameText(name));
    item->setData(kPathRole, toBytes(dir));
    addItem(item);
    current = item;
    ++depth;
  }
  for (const std::string& name : subdirs) {
    auto* item =
        new QListWidgetItem(closed, QString(depth * 2, QChar(' ')) + quorbix::ui::nameText(name));
    item->setData(kPathRole, toBytes(join(path_, name)));
    addItem(item);
  }
  setCurrentItem(current);
  setUpdatesEnabled(true);
  scrollToItem(current);
}

}  // namespace quorbix::ui
