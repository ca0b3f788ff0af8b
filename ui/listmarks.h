// SPDX-License-Identifier: GPL-3.0-or-later
// How list entries say why a rename fails, or would fail, and how an entry wider than its list
// is read in full.
#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>
#include <string>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace quorbix::ui {

// Makes `list` show every entry whole: an entry wider than the list is not cut off with an
// ellipsis, the list scrolls sideways as far as its widest entry instead. Call once, when the
// list is made; the list then keeps the tooltips of tipWideEntries() right when its own size,
// font or style changes.
void showWhole(QListWidget* list);

// For a list made by showWhole(), after its entries were added or replaced: an entry too wide
// for the list has its whole text as tooltip, after its reason (describe()) on a line of its
// own where it has one; an entry that fits keeps its reason alone, or no tooltip.
void tipWideEntries(QListWidget* list);
// The same for a list just filled with `texts`, one entry each, none with a reason or an icon
// yet: the texts are measured as given, without asking each entry for them.
void tipNewEntries(QListWidget* list, const QStringList& texts);

// Gives a list entry a tooltip and an accessible description of `why` (plain words). In a list
// made by showWhole(), the tooltip of an entry too wide for the list goes on with its text.
void describe(QListWidgetItem* item, const std::string& why);

// How an entry whose rename would fail is marked: a warning icon in front and a warning
// colour for its text, made once for a whole list.
struct ProblemMark {
  explicit ProblemMark(const QWidget* list);
  QIcon icon;
  QColor colour;
};
// describe(), and marks the entry as one whose rename would fail.
void markProblem(QListWidgetItem* item, const ProblemMark& mark, const std::string& why);

}  // namespace quorbix::ui
