// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogbuttons.h"

#include <QPushButton>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerIcons() { Q_INIT_RESOURCE(quorbix); }

namespace quorbix::ui {

void initIcons() { registerIcons(); }

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& where, const QString& tip) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(where);
  button->setToolTip(tip);
  return button;
}

}  // namespace quorbix::ui
