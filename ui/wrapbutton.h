// SPDX-License-Identifier: GPL-3.0-or-later
// A command button whose caption breaks onto a second line when it is wider than the button,
// as the main window's tall buttons expect (" Undo Previous" in a button 57 pixels wide).
// The caption itself, with its access key, stays as given.
#pragma once

#include <QPushButton>

namespace quorbix::ui {

class WrapButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorbix::ui
