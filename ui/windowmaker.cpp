// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowmaker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "commandwindow.h"

namespace quorbix::ui {

void centreOn(QWidget* w, const QWidget* owner) {
  QRect area;
  if (owner != nullptr && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  } else {
    return;
  }
  // move() places the frame's corner, while width() and height() leave the frame out. Halves are
  // whole pixels: a window 301 wide starts 150 left of the centre.
  w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

void bringUp(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

void unloadLater(QWidget* window) {
  window->hide();
  window->deleteLater();
}

MadeWindow<ShownamesForm> WindowMaker::makeShownames(const ShownamesUses& uses) {
  auto* window = new frmShownames(uses, owner_);
  shownames_ = window;
  QObject::connect(window, &frmShownames::unloaded, window, [this, window] {
    // Compared first, so that an older window unloading late does not clear the handle on a newer
    // one.
    if (shownames_ == window) shownames_ = nullptr;
  });
  return {*window, window->form()};
}

MadeWindow<UnnameForm> WindowMaker::makeUnname(const UnnameUses& uses) {
  auto* window = new frmUnname(uses, owner_);
  unname_ = window;
  // With the window itself as context, the connection ends when the window is destroyed.
  QObject::connect(window, &frmUnname::unloaded, window, [this, window] {
    if (unname_ == window) unname_ = nullptr;
    // Called after the handle is cleared, so dialogOwner() no longer offers this window to the
    // handler.
    if (unnameUnloaded_) unnameUnloaded_();
  });
  return {*window, window->form()};
}

QWidget* WindowMaker::dialogOwner() const {
  // A running command's window comes before the failure window, even when both are open.
  if (QWidget* window = CommandWindow::current()) return window;
  if (unname_ && unname_->isVisible()) return unname_;
  return owner_;
}

void WindowMaker::hideAll() {
  if (shownames_) shownames_->hide();
  if (unname_) unname_->hide();
}

}  // namespace quorbix::ui
