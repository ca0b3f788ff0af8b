// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogbuttons.h"

#include <QPushButton>

#include "qtext.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerIcons() { Q_INIT_RESOURCE(quorbix); }

namespace quorbix::ui {

// Called inside this namespace, the macro would declare its symbol here and fail to link, hence
// the detour.
void initIcons() { registerIcons(); }

QPushButton* makeButton(QWidget* parent, const char* name, std::string_view caption,
                        const QRect& where, std::string_view tip) {
  // A non-null parent deletes the button with itself; with a null one the caller must.
  auto* button = new QPushButton(toQt(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Relative to the parent's top left corner, in pixels.
  button->setGeometry(where);
  button->setToolTip(toQt(tip));
  return button;
}

}  // namespace quorbix::ui
