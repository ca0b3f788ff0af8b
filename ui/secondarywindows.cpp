// SPDX-License-Identifier: GPL-3.0-or-later
#include "secondarywindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "commandwindow.h"
#include "frmShownames.h"
#include "frmUnname.h"

namespace quorbix::ui {

// The point is the frame's top-left corner: for an owner frame of 800 x 600 at (100, 100), whose
// centre Qt gives as (499, 399), a 400 x 200 window goes to (299, 299).
void centreOn(QWidget* w, const QWidget* owner) {
  QRect area;
  if (owner != nullptr && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  } else {
    return;
  }
  w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

namespace {
// A dialog with an owner is centred on it by Qt when it is first shown, frame included.
void bringUp(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

void closeLater(QWidget* window) {
  // The delete waits for the event loop, so hiding takes the window off the screen at once.
  window->hide();
  window->deleteLater();
}
}  // namespace

ShownamesForm& SecondaryWindows::createShownames(Context& context) {
  shownames_ = new frmShownames(context, owner_);
  return shownames_->form();
}

void SecondaryWindows::showShownames() {
  if (shownames_) bringUp(shownames_);
}

void SecondaryWindows::closeShownames() {
  if (shownames_) closeLater(shownames_);
  // Cleared by hand, since the QPointer turns null by itself only when the deferred delete runs;
  // until then a show would bring the closing window back.
  shownames_ = nullptr;
}

UnnameForm& SecondaryWindows::createUnname(Context& context) {
  unname_ = new frmUnname(context, owner_);
  return unname_->form();
}

void SecondaryWindows::showUnname() {
  if (unname_) bringUp(unname_);
}

void SecondaryWindows::closeUnname() {
  if (unname_) closeLater(unname_);
  unname_ = nullptr;
  // Runs last, so a handler that asks for dialogOwner() is not given the window being closed. It
  // runs even when no window was loaded.
  if (unnameUnloaded_) unnameUnloaded_();
}

QWidget* SecondaryWindows::dialogOwner() const {
  if (QWidget* window = CommandWindow::current()) return window;
  if (unname_ && unname_->isVisible()) return unname_;
  return owner_;
}

void SecondaryWindows::hideAll() {
  if (shownames_) shownames_->hide();
  if (unname_) unname_->hide();
}

}  // namespace quorbix::ui
