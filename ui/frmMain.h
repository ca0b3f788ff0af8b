// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: drive, directory and file lists, the three name fields, the sample label
// and the command buttons. It owns the core's main form and opens the other two windows when
// the core asks for them.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "commandline.h"
#include "dialogs.h"
#include "filedialog.h"
#include "forms/mainform.h"
#include "system/homelessfileops.h"
#include "system/posixfileops.h"
#include "views.h"
#include "windowmaker.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace quorbix::ui {

class DirListBox;
class FileListBox;
class TwipScale;
class frmShownames;
class frmUnname;

class frmMain : public QWidget, public quorbix::MainView, public quorbix::Dialogs {
  Q_OBJECT

 public:
  // How the program was started: where the lists start, the home of the working files
  // when it could not be made (then `homeError` is its errno and no working file is used),
  // and the FILEs of the command line, to be selected in the file list.
  struct StartUp {
    std::string listsDir;
    std::string homeDir;
    int homeError = 0;
    std::vector<GivenFile> files;
  };
  // Started in the current directory, which is also the home of the working files.
  explicit frmMain(QWidget* parent = nullptr);
  explicit frmMain(const StartUp& start, QWidget* parent = nullptr);

  quorbix::MainForm& core() { return core_; }
  // Names, in one message box, the FILEs of the command line that could not be selected and
  // why; nothing when all were. Called once the window is shown.
  void tellUnselectedFiles();
  // Asks whether to take back a batch of the undo history that never ended, as the core
  // offers it. Called once the window is shown, after tellUnselectedFiles().
  void offerInterruptedBatch();

  // MainView
  std::string dirPath() override;
  void setDirPath(const std::string& path) override;
  int fileCount() override;
  bool fileSelected(int i) override;
  std::string fileName(int i) override;
  void refreshFiles() override;
  std::string fieldText(quorbix::MainField field) override;
  void setDigits(std::string_view text) override;
  void setSampleCaption(std::string_view caption) override;
  void selecttext(quorbix::MainField texttoselect) override;
  void setUndoButtonsVisible(bool visible) override;

  // Dialogs
  quorbix::Answer messageBox(std::string_view prompt, std::string_view title,
                             quorbix::Buttons buttons) override;
  std::string fileDialog(quorbix::DialogKind kind, const std::string& startDir,
                         const std::vector<std::string>& places) override;
  bool startDetached(const std::vector<std::string>& argv) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls(const TwipScale& twips);
  // Selects the given files that the file list shows, and keeps the others for
  // tellUnselectedFiles().
  void selectGivenFiles(const std::vector<GivenFile>& files);
  QLineEdit* field(quorbix::MainField which) const;

  // Event handlers of the window's controls.
  void Drive1_Change();
  void Dir1_Change();
  void File1_PathChange();
  void txtPattern_Change();
  void txtName_Change();
  void txtExt_Change();
  void cmdExit_Click();
  // Moves Drive1 to the mount that holds the directory list's path, raising no change.
  void followDrive();

  quorbix::ui::WindowMaker windows_{this};
  quorbix::ui::FileDialog cdgSave_;
  quorbix::PosixFileOps posix_;
  std::optional<quorbix::HomelessFileOps> homeless_;
  quorbix::FileOps& files_;
  quorbix::MainForm core_;
  std::vector<std::string> mounts_;
  bool unloaded_ = false;
  std::string unselected_;  // the start-up message about the files not selected

  QComboBox* Drive1 = nullptr;
  DirListBox* Dir1 = nullptr;
  FileListBox* File1 = nullptr;
  QLineEdit* txtName = nullptr;
  QLineEdit* txtExt = nullptr;
  QLineEdit* txtPattern = nullptr;
  QComboBox* Combo1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* lblSample = nullptr;
  QPushButton* cmdRename = nullptr;
  QPushButton* cmdExit = nullptr;
  QPushButton* cmdUndo = nullptr;
  QPushButton* cmdSaveUndo = nullptr;
  QPushButton* cmdundoprev = nullptr;
  QPushButton* cmdHelp = nullptr;
};

}  // namespace quorbix::ui
