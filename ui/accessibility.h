// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers learn of the windows beyond what Qt's own accessible interfaces tell:
// the main window is a window (Qt calls a plain top-level widget a "client", which AT-SPI
// reads as a filler), and the drive list carries its own name on every desktop (Qt's drop-down
// lists on Linux give their current item as their name, and their name itself is lost).
#pragma once

#include <QComboBox>

class QString;
class QWidget;

namespace quorbix::ui {

// Makes the main window report the role of a window, and NamedDropDown its name. Call before
// the first accessible interface of either is asked for; later calls do nothing.
void installAccessibility();

// A drop-down list whose accessible name is its name on every desktop; its current item is its
// value.
class NamedDropDown : public QComboBox {
  Q_OBJECT

 public:
  NamedDropDown(const QString& name, QWidget* parent);
};

}  // namespace quorbix::ui
