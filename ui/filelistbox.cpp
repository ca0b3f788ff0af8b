// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistbox.h"

#include <QStringList>

#include "dirlist.h"
#include "fileerror.h"
#include "qtext.h"

namespace quorbix::ui {

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Tens of thousands of entries are laid out in one pass only when every row has one height.
  setUniformItemSizes(true);
  setSortingEnabled(false);
}

void FileListBox::setDirectory(const std::string& dir) {
  dir_ = dir;
  refresh();
  emit pathChanged();
}

void FileListBox::setPattern(const std::string& pattern) {
  if (pattern == pattern_) return;
  pattern_ = pattern;
  refresh();
}

void FileListBox::refresh() {
  names_.clear();
  if (!dir_.empty()) {
    try {
      names_ = quorbix::listFiles(dir_, pattern_, home_);
    } catch (const quorbix::FileError&) {
      // A directory that cannot be read offers no files.
    }
  }
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(names_.size()));
  for (const std::string& name : names_) shown.append(quorbix::ui::toQt(name));

  // One batch insert: the model announces all rows at once and the view lays them out once.
  setUpdatesEnabled(false);
  clear();
  addItems(shown);
  setUpdatesEnabled(true);
}

}  // namespace quorbix::ui
