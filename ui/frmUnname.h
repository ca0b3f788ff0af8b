// SPDX-License-Identifier: GPL-3.0-or-later
// The failure window: lists the renames of a batch that failed, saves that list, and owns the
// file dialog cdgSave that the main window's Save Undo and Undo Previous borrow.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "unnameform.h"
#include "views.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace quorbix::ui {

class frmUnname : public QDialog, public quorbix::UnnameView {
  Q_OBJECT

 public:
  // The window owns its form, the core's procedures for it.
  frmUnname(quorbix::Context& context, QWidget* owner);
  quorbix::UnnameForm& form() { return form_; }

  // UnnameView
  void addItems(const std::vector<std::string>& items,
                const std::vector<std::string>& reasons) override;

  // The shared file dialog: the Save dialog for kind Save, the Open dialog for kind Open.
  // The chosen full path as bytes, empty when the user cancelled.
  // The first use opens in `firstDir` (the folder the main window shows); later uses open
  // in the folder last browsed.
  // `places` join the side bar's usual places.
  std::string cdgSave(quorbix::DialogKind kind, const QString& firstDir = {},
                      const std::vector<std::string>& places = {});

 public slots:
  // Escape presses ReadMe, the window's cancel button; the window stays open.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildControls();

  void cmdOk_Click();
  void cmdSave_Click();
  void cmdHelp_Click();

  quorbix::UnnameForm form_;

  QListWidget* List1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdHelp = nullptr;
  // The folder the file dialog was last left in; empty before its first use.
  QString cdgSaveDir_;
};

}  // namespace quorbix::ui
