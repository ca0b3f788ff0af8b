// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandwindow.h"

#include <QWidget>

namespace quorbix::ui {

namespace {
// The innermost running command; the event loop has one thread, so one chain.
CommandWindow* innermost = nullptr;
}  // namespace

CommandWindow::CommandWindow(QWidget* window)
    : window_(window != nullptr ? window->window() : nullptr), outer_(innermost) {
  innermost = this;
}

CommandWindow::~CommandWindow() { innermost = outer_; }

QWidget* CommandWindow::current() {
  for (const CommandWindow* c = innermost; c != nullptr; c = c->outer_) {
    if (c->window_ && c->window_->isVisible()) return c->window_;
  }
  return nullptr;
}

FocusReturn::FocusReturn(QWidget* owner)
    : window_(owner != nullptr ? owner->window() : nullptr),
      control_(window_ ? window_->focusWidget() : nullptr) {}

FocusReturn::~FocusReturn() {
  // A window closed while the box was up (the program ending) is left alone.
  if (!window_ || !window_->isVisible()) return;
  if (control_ && control_->window() == window_ && control_->isVisible() && control_->isEnabled()) {
    control_->setFocus(Qt::OtherFocusReason);
  }
  window_->activateWindow();
}

}  // namespace quorbix::ui
