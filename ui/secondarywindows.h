// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation and failure windows of one main window: made as its children (so Qt
// frees them), shown centred on it, closed with a deferred delete so that a window closed
// from its own handler outlives that handler.
#pragma once

#include <QPointer>
#include <functional>
#include <utility>

#include "frmShownames.h"
#include "frmUnname.h"
#include "windowfactory.h"

class QWidget;

namespace quorbix::ui {

class SecondaryWindows final : public WindowFactory {
 public:
  explicit SecondaryWindows(QWidget* owner) : owner_(owner) {}

  // `handler` runs each time the core unloads the failure window.
  void onUnnameUnloaded(std::function<void()> handler) { unnameUnloaded_ = std::move(handler); }

  // The window the file dialog stands over: the window of the command that asks for it; outside
  // a command the failure window while it is shown, and the owner otherwise.
  QWidget* dialogOwner() const;
  // Hides both windows, as the program ends.
  void hideAll();

  frmShownames* shownames() const { return shownames_; }
  frmUnname* unname() const { return unname_; }

 private:
  // WindowFactory, for the core alone: it keeps its own account of which windows are loaded,
  // which a window made or closed behind its back would leave wrong.
  ShownamesForm& createShownames(Context& context) final;
  void showShownames() final;
  void closeShownames() final;
  UnnameForm& createUnname(Context& context) final;
  void showUnname() final;
  void closeUnname() final;

  QWidget* owner_;
  QPointer<frmShownames> shownames_;
  QPointer<frmUnname> unname_;
  std::function<void()> unnameUnloaded_;
};

// Centres a window on another one (or on the screen when `owner` is null or hidden).
void centreOn(QWidget* w, const QWidget* owner);

}  // namespace quorbix::ui
