// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation and failure windows of one main window: made as its children (so Qt
// frees them), shown centred on it, closed with a deferred delete so that a window closed
// from its own handler outlives that handler.
#pragma once

#include <QPointer>
#include <QString>
#include <string>

#include "dialogs.h"
#include "frmShownames.h"
#include "frmUnname.h"
#include "windowfactory.h"

class QWidget;

namespace quorbix::ui {

class SecondaryWindows : public WindowFactory {
 public:
  explicit SecondaryWindows(QWidget* owner) : owner_(owner) {}

  ShownamesForm& createShownames(Context& context) override;
  void showShownames() override;
  void closeShownames() override;
  UnnameForm& createUnname(Context& context) override;
  void showUnname() override;
  void closeUnname() override;

  // The failure window's file dialog; the core loads that window before it asks. The first
  // use opens in `firstDir`.
  std::string fileDialog(DialogKind kind, const QString& firstDir,
                         const std::vector<std::string>& places = {});
  // Hides both windows, as the program ends.
  void hideAll();

  frmShownames* shownames() const { return shownames_; }
  frmUnname* unname() const { return unname_; }

 private:
  QWidget* owner_;
  QPointer<frmShownames> shownames_;
  QPointer<frmUnname> unname_;
};

// Centres a window on another one (or on the screen when `owner` is null or hidden).
void centreOn(QWidget* w, const QWidget* owner);

}  // namespace quorbix::ui
