// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation window: lists the planned renames of a batch, lets the user take entries
// out of it, and ends with OK (the renames are made) or CANCEL (nothing is renamed).
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "batch/batchprogress.h"
#include "forms/shownamesform.h"
#include "forms/windowfactory.h"
#include "views.h"

class QCloseEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quorbix::ui {

class TwipScale;

class frmShownames : public QDialog,
                     public quorbix::SecondaryWindow,
                     public quorbix::ShownamesView,
                     public quorbix::BatchRunner {
  Q_OBJECT

 public:
  // The window owns its form, the core's procedures for it.
  frmShownames(const quorbix::ShownamesUses& uses, QWidget* owner);
  quorbix::ShownamesForm& form() { return form_; }

  // SecondaryWindow
  void showWindow() override;
  void unloadWindow() override;

  // ShownamesView
  void setCaption(quorbix::ShownamesLabel label, const std::string& caption) override;
  void showEntries(std::vector<std::string> entries) override;
  void markEntries(const std::vector<quorbix::EntryProblem>& problems) override;
  int entryCount() override;
  std::string entryText(int i) override;
  std::vector<int> selectedRows() override;

  // BatchRunner: a batch that runs longer than half a second shows its progress under the
  // list, and Escape or the close box stops it.
  void run(const std::function<void()>& job, quorbix::BatchProgress& progress) override;

 signals:
  // The core has unloaded the window; it is hidden, and deleted once the handler that unloaded
  // it has returned.
  void unloaded();

 public slots:
  // Escape presses CANCEL.
  void reject() override;

 protected:
  // The close box does what CANCEL does; the core unloads the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The entries' bytes, in the order shown; List1 shows them as text.
  std::vector<std::string> entries_;
  void buildControls(const TwipScale& twips);
  void showProgress(const quorbix::BatchProgress& progress);

  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdRemove_Click();
  void cmdHelp_Click();

  quorbix::ShownamesForm form_;

  QPushButton* cmdOk = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* cmdCancel = nullptr;
  QListWidget* List1 = nullptr;
  QPushButton* cmdRemove = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* cmdHelp = nullptr;
  // Shown in the place of Label2 while a long batch runs.
  QProgressBar* prgBatch = nullptr;
};

}  // namespace quorbix::ui
