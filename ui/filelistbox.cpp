// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistbox.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "qtext.h"
#include "rules/fileerror.h"
#include "system/dirlist.h"

namespace quorbix::ui {

// Every row as wide as the widest entry. The rows keep one size, which the list needs to lay
// out tens of thousands of entries in one pass, and with the widest one that size is the
// width to scroll over, so no entry is cut.
class FileListBox::RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  int widestRow = -1;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QModelIndex widest =
        widestRow >= 0 ? index.sibling(widestRow, index.column()) : QModelIndex();
    return QStyledItemDelegate::sizeHint(option, widest.isValid() ? widest : index);
  }
  // The size of this entry alone.
  QSize ownSize(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QStyledItemDelegate::sizeHint(option, index);
  }
};

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), rows_(new RowDelegate(this)) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Tens of thousands of entries are laid out in one pass only when every row has one height.
  setUniformItemSizes(true);
  setSortingEnabled(false);
  setItemDelegate(rows_);
  // A long name is scrolled to, never cut short with "...".
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
  for (const std::string& name : names_) shown.append(quorbix::ui::nameText(name));

  // One batch insert: the model announces all rows at once and the view lays them out once.
  setUpdatesEnabled(false);
  clear();
  addItems(shown);
  measure();
  setUpdatesEnabled(true);
}

void FileListBox::measure() {
  const int n = count();
  rows_->widestRow = -1;
  if (n > 0) {
    // Shaping every name to measure it would double the time a large folder takes to show, so
    // the names are first ranked by the sum of their characters' widths, and only the
    // widest few of them are measured as drawn, kerning and all.
    const QFontMetrics metrics(font());
    std::vector<int> charWidth(0x10000, -1);
    std::vector<std::pair<qint64, int>> ranked(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      qint64 sum = 0;
      for (const QChar c : item(i)->text()) {
        int& w = charWidth[c.unicode()];
        if (w < 0) w = c.isSurrogate() ? metrics.maxWidth() : metrics.horizontalAdvance(c);
        sum += w;
      }
      ranked[static_cast<std::size_t>(i)] = {sum, i};
    }
    const std::size_t few = std::min<std::size_t>(ranked.size(), 16);
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(few - 1),
                     ranked.end(), std::greater<>());
    int widestAdvance = -1;
    for (std::size_t k = 0; k < few; ++k) {
      const int row = ranked[k].second;
      const int advance = metrics.horizontalAdvance(item(row)->text());
      if (advance > widestAdvance) {
        widestAdvance = advance;
        rows_->widestRow = row;
      }
    }
  }
  // The rows are measured again with the new widest one.
  scheduleDelayedItemsLayout();
}

int FileListBox::entryWidth(int i) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  return rows_->ownSize(option, model()->index(i, 0)).width();
}

bool FileListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && entryWidth(index.row()) > viewport()->width()) {
      QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
      return true;
    }
  }
  return QListWidget::viewportEvent(event);
}

void FileListBox::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) measure();
}

}  // namespace quorbix::ui
