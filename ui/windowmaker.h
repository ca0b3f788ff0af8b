// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation and failure windows of one main window, made as its children (so Qt frees
// them) when the core loads them. The core keeps the account of which window is loaded; this
// keeps a handle on each made window until the window unloads, for the file dialog's owner
// and the program's end.
#pragma once

#include <QPointer>
#include <functional>
#include <utility>

#include "forms/windowfactory.h"
#include "frmShownames.h"
#include "frmUnname.h"

class QWidget;

namespace quorbix::ui {

class WindowMaker final : public WindowFactory {
 public:
  explicit WindowMaker(QWidget* owner) : owner_(owner) {}

  // `handler` runs each time the failure window unloads.
  void onUnnameUnloaded(std::function<void()> handler) { unnameUnloaded_ = std::move(handler); }

  // The window the file dialog stands over: the window of the command that asks for it; outside
  // a command the failure window while it is shown, and the owner otherwise.
  QWidget* dialogOwner() const;
  // Hides both windows, as the program ends.
  void hideAll();

  // The loaded windows, null while not loaded.
  frmShownames* shownames() const { return shownames_; }
  frmUnname* unname() const { return unname_; }

 private:
  // WindowFactory, for the core alone: a window made behind its back would be one it does
  // not know is loaded.
  MadeWindow<ShownamesForm> makeShownames(const ShownamesUses& uses) final;
  MadeWindow<UnnameForm> makeUnname(const UnnameUses& uses) final;

  QWidget* owner_;
  QPointer<frmShownames> shownames_;
  QPointer<frmUnname> unname_;
  std::function<void()> unnameUnloaded_;
};

// Centres a window on another one (or on the screen when `owner` is null or hidden).
void centreOn(QWidget* w, const QWidget* owner);
// Shows a secondary window, raised and active; Qt centres a dialog with an owner on it when it
// is first shown, frame included.
void bringUp(QWidget* window);
// Hides a window and deletes it once the handler that unloads it has returned.
void unloadLater(QWidget* window);

}  // namespace quorbix::ui
