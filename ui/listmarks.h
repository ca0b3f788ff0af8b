// SPDX-License-Identifier: GPL-3.0-or-later
// How list entries say why a rename fails, or would fail.
#pragma once

#include <QColor>
#include <QIcon>
#include <string>

class QListWidgetItem;
class QWidget;

namespace quorbix::ui {

// Gives a list entry a tooltip and an accessible description of `why` (plain words).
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
