// SPDX-License-Identifier: GPL-3.0-or-later
// The failure window: lists the renames of a batch that failed and saves that list.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "forms/unnameform.h"
#include "forms/windowfactory.h"
#include "views.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace quorbix::ui {

class TwipScale;

class frmUnname : public QDialog, public quorbix::SecondaryWindow, public quorbix::UnnameView {
  Q_OBJECT

 public:
  // The window owns its form, the core's procedures for it.
  frmUnname(const quorbix::UnnameUses& uses, QWidget* owner);
  quorbix::UnnameForm& form() { return form_; }

  // SecondaryWindow
  void showWindow() override;
  void unloadWindow() override;

  // UnnameView
  void addItems(const std::vector<std::string>& items,
                const std::vector<std::string>& reasons) override;

 signals:
  // The core has unloaded the window; it is hidden, and deleted once the handler that unloaded
  // it has returned.
  void unloaded();

 public slots:
  // Escape presses ReadMe, the window's cancel button; the window stays open.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildControls(const TwipScale& twips);

  void cmdOk_Click();
  void cmdSave_Click();
  void cmdHelp_Click();

  quorbix::UnnameForm form_;

  QListWidget* List1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdHelp = nullptr;
};

}  // namespace quorbix::ui
