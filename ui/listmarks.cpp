// SPDX-License-Identifier: GPL-3.0-or-later
#include "listmarks.h"

#include <QListWidgetItem>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include "qtext.h"

namespace quorbix::ui {

void describe(QListWidgetItem* item, const std::string& why) {
  const QString text = toQt(why);
  item->setToolTip(text);
  item->setData(Qt::AccessibleDescriptionRole, text);
}

ProblemMark::ProblemMark(const QWidget* list)
    : icon(list->style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      // Qt's palette has no warning role of its own: a red that reads on the list's
      // background, light or dark.
      colour(list->palette().color(QPalette::Base).lightness() < 128 ? QColor(255, 120, 110)
                                                                     : QColor(176, 0, 0)) {}

void markProblem(QListWidgetItem* item, const ProblemMark& mark, const std::string& why) {
  describe(item, why);
  item->setIcon(mark.icon);
  item->setForeground(mark.colour);
}

}  // namespace quorbix::ui
