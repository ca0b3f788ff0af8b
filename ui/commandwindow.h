// SPDX-License-Identifier: GPL-3.0-or-later
// Which window a message box or the file dialog belongs to, and the keyboard given back to it
// when the box closes. A command's boxes stand over the window whose command asked for them
// (the failure window's Save list, the confirmation window's OK, the main window's commands),
// whichever window the system made active in between.
#pragma once

#include <QPointer>

class QWidget;

namespace quorbix::ui {

// For as long as a command of `window` runs (guarded() makes one around every core call). A
// command that raises another handler on its way nests; the innermost one's window counts.
class CommandWindow {
 public:
  explicit CommandWindow(QWidget* window);
  ~CommandWindow();
  CommandWindow(const CommandWindow&) = delete;
  CommandWindow& operator=(const CommandWindow&) = delete;

  // The window of the innermost running command that is still shown (a command may close its
  // own window before it ends); null when no command runs.
  static QWidget* current();

 private:
  QPointer<QWidget> window_;
  CommandWindow* outer_;
};

// Made before a modal box or dialog is shown over `owner`, ended once it has closed: the
// window of `owner` becomes the active one again, with the keyboard on the control that had
// it when the box opened. Closing a box otherwise leaves the choice of the next window to the
// system, which may pick another of the program's windows, or none.
class FocusReturn {
 public:
  explicit FocusReturn(QWidget* owner);
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> control_;
};

}  // namespace quorbix::ui
