// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "accessibility.h"
#include "commandwindow.h"
#include "dirlistbox.h"
#include "filelistbox.h"
#include "frmShownames.h"
#include "frmUnname.h"
#include "guarded.h"
#include "qtext.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/texts_windows.h"
#include "system/mounts.h"
#include "twips.h"
#include "wrapbutton.h"

namespace quorbix::ui {

using quorbix::ui::fromQt;
using quorbix::ui::guarded;
using quorbix::ui::toQt;
using quorbix::ui::TwipScale;
// The window's own captions and tooltips.
namespace windowText = quorbix::text::main;

namespace {

// A control's accessible name: its caption without the access-key marker.
QString plainCaption(const QString& caption) {
  QString plain = caption;
  plain.remove(QChar('&'));
  return plain.trimmed();
}

void place(QWidget* w, const char* name, const QRect& where, std::string_view tip) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(where);
  w->setToolTip(toQt(tip));
  w->setAccessibleDescription(w->toolTip());
  // No text box has a length limit of its own.
  if (auto* box = qobject_cast<QLineEdit*>(w)) box->setMaxLength(std::numeric_limits<int>::max());
}

// The window's font: the desktop's sans-serif at 8.25 points, grown with the geometry. The
// fixed-size labels were laid out for a narrower face than today's default fonts, so where a
// caption would be clipped the same family is set a little tighter, in as few steps as it
// takes.
QFont windowFont(const TwipScale& twips, const QList<QLabel*>& fixedLabels) {
  const QFont base = twips.font(8.25);
  struct Step {
    int stretch;
    qreal spacing;
  };
  constexpr Step steps[] = {{QFont::Unstretched, 0},
                            {QFont::SemiCondensed, 0},
                            {QFont::SemiCondensed, -0.3},
                            {QFont::SemiCondensed, -0.5},
                            {QFont::Condensed, -0.5}};
  QFont font = base;
  for (const Step& step : steps) {
    font = base;
    font.setStretch(step.stretch);
    if (step.spacing != 0) {
      font.setLetterSpacing(QFont::AbsoluteSpacing, step.spacing * twips.ratio());
    }
    const QFontMetrics metrics(font);
    const bool fits = std::all_of(fixedLabels.begin(), fixedLabels.end(), [&](QLabel* l) {
      return metrics.horizontalAdvance(l->text()) <= l->width();
    });
    if (fits) break;
  }
  return font;
}

}  // namespace

frmMain::frmMain(QWidget* parent)
    : frmMain(StartUp{quorbix::PosixFileOps().currentDir(), {}, 0, {}}, parent) {}

frmMain::frmMain(const StartUp& start, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      homeless_(start.homeError == 0 ? std::nullopt
                                     : std::make_optional<quorbix::HomelessFileOps>(
                                           posix_, start.homeDir, start.homeError)),
      files_(homeless_ ? static_cast<quorbix::FileOps&>(*homeless_) : posix_),
      core_(*this, windows_, *this, files_) {
  quorbix::ui::installAccessibility();
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(toQt(quorbix::text::kTitleProgram));
  setWindowIcon(QIcon(QStringLiteral(":/icons/quorbix.png")));
  const TwipScale twips = TwipScale::forWindow(4770, 3360);
  setFixedSize(twips.size(4770, 3360));
  buildControls(twips);
  setFont(windowFont(twips, {Label1, Label2, Label3, Label4, Label5}));
  quorbix::ui::centreOn(this, nullptr);
  // The file dialog keeps the folder it was last left in while the failure window stays
  // loaded; once that window is unloaded it opens where the directory list is again.
  windows_.onUnnameUnloaded([this] { cdgSave_.forgetFolder(); });

  // The three lists start in the directory the program was started in (not in the home of
  // the working files), and the file list filters by the pattern field from the first
  // reading on.
  guarded(this, windowText::kStarting, [&] {
    mounts_ = quorbix::listMounts();
    QStringList drives;
    for (const std::string& m : mounts_) drives.append(toQt(m));
    const std::string& cwd = start.listsDir;
    // The home of the working files (the current directory, which the load records), known
    // before the first reading so the start directory is read once. A home that could not
    // be made holds nothing to hide.
    File1->setHiddenHome(start.homeError != 0 ? start.homeDir : files_.currentDir());
    Drive1->blockSignals(true);
    Drive1->addItems(drives);
    Drive1->setCurrentIndex(Drive1->findText(toQt(quorbix::mountOf(mounts_, cwd))));
    Drive1->blockSignals(false);
    Dir1->setPath(cwd);
  });

  guarded(this, windowText::kStarting, [&] { core_.Form_Load(); });
  Dir1->setFocus();
  selectGivenFiles(start.files);
}

void frmMain::selectGivenFiles(const std::vector<GivenFile>& files) {
  if (files.empty()) return;
  // The file list has read its folder by now, so its own rules decide what can be selected.
  std::unordered_map<std::string, int> rows;
  rows.reserve(static_cast<std::size_t>(File1->count()));
  for (int i = 0; i < File1->count(); ++i) rows.emplace(File1->fileName(i), i);
  std::vector<int> selected;
  std::set<std::string> named;
  std::vector<NotSelected> unselected;
  for (const GivenFile& file : files) {
    std::string why = givenFileProblem(file, File1->directory());
    if (why.empty()) {
      if (const auto row = rows.find(file.name); row != rows.end()) {
        selected.push_back(row->second);
        continue;
      }
      why = notListedReason(file);
    }
    if (!named.insert(file.given).second) continue;
    unselected.push_back({file.given, std::move(why)});
  }
  unselected_ = notSelectedMessage(unselected);
  if (selected.empty()) return;

  // One selection of runs of neighbouring rows: hundreds of files are selected in one step.
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  QItemSelection selection;
  for (std::size_t i = 0; i < selected.size();) {
    std::size_t end = i + 1;
    while (end < selected.size() && selected[end] == selected[end - 1] + 1) ++end;
    selection.select(File1->model()->index(selected[i], 0),
                     File1->model()->index(selected[end - 1], 0));
    i = end;
  }
  File1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // The first of them is current and in sight, and the keys work on the list from there.
  const QModelIndex first = File1->model()->index(selected.front(), 0);
  File1->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  File1->scrollTo(first);
  File1->setFocus();
}

void frmMain::tellUnselectedFiles() {
  if (unselected_.empty()) return;
  const std::string prompt = std::exchange(unselected_, {});
  messageBox(prompt, std::string(quorbix::text::kTitleOops), quorbix::Buttons::Ok);
}

void frmMain::offerInterruptedBatch() {
  // Taking a batch back needs the working files: without a home, the batch waits in the
  // history for a start that has one.
  if (homeless_) return;
  guarded(this, windowText::kOfferingInterrupted, [&] { core_.offerInterruptedBatch(); });
}

void frmMain::buildControls(const TwipScale& twips) {
  Dir1 = new DirListBox(this);
  place(Dir1, "Dir1", twips.rect(120, 480, 1815, 1890), windowText::kDir1Tip);
  Dir1->setAccessibleName(toQt(windowText::kDir1Name));

  File1 = new FileListBox(this);
  place(File1, "File1", twips.rect(2040, 480, 1695, 2040), windowText::kFile1Tip);
  File1->setAccessibleName(toQt(windowText::kFile1Name));

  txtName = new QLineEdit(this);
  place(txtName, "txtName", twips.rect(960, 2520, 975, 285), windowText::kTxtNameTip);

  txtExt = new QLineEdit(this);
  place(txtExt, "txtExt", twips.rect(2760, 2640, 615, 285), windowText::kTxtExtTip);

  Combo1 = new QComboBox(this);
  place(Combo1, "Combo1", twips.rect(960, 3000, 615, 315), windowText::kCombo1Tip);
  Combo1->setEditable(false);
  for (std::string_view item : windowText::kCombo1Items) Combo1->addItem(toQt(item));
  Combo1->setCurrentIndex(-1);

  auto button = [&](QPushButton*& b, const char* name, std::string_view caption, int left, int top,
                    int width, int height, std::string_view tip) {
    b = new WrapButton(toQt(caption), this);
    place(b, name, twips.rect(left, top, width, height), tip);
    b->setAccessibleName(plainCaption(b->text()));
    // No default button: Enter never starts a command.
    b->setAutoDefault(false);
    b->setDefault(false);
  };
  button(cmdRename, "cmdRename", windowText::kCmdRename, 3840, 120, 855, 495,
         windowText::kCmdRenameTip);
  button(cmdExit, "cmdExit", windowText::kCmdExit, 3840, 2400, 855, 375, windowText::kCmdExitTip);

  Drive1 = new NamedDropDown(toQt(windowText::kDrive1Name), this);
  place(Drive1, "Drive1", twips.rect(120, 120, 1815, 315), windowText::kDrive1Tip);
  Drive1->setEditable(false);

  auto label = [&](QLabel*& l, const char* name, std::string_view caption, int left, int top,
                   int width, int height, std::string_view tip, QWidget* buddy) {
    l = new QLabel(toQt(caption), this);
    place(l, name, twips.rect(left, top, width, height), tip);
    l->setFocusPolicy(Qt::NoFocus);
    // Plain text, so a caption is never read as an access key or as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAccessibleName(l->text());
    if (buddy != nullptr) {
      l->setBuddy(buddy);
      buddy->setAccessibleName(l->text());
    }
  };
  label(Label1, "Label1", windowText::kLabel1, 120, 2520, 855, 255, windowText::kLabel1Tip,
        txtName);
  button(cmdUndo, "cmdUndo", windowText::kCmdUndo, 3840, 1320, 855, 375, windowText::kCmdUndoTip);
  cmdUndo->setVisible(false);
  label(Label2, "Label2", windowText::kLabel2, 2040, 2640, 645, 255, windowText::kLabel2Tip,
        txtExt);
  label(Label3, "Label3", windowText::kLabel3, 120, 3000, 810, 255, windowText::kLabel3Tip, Combo1);
  label(lblSample, "lblSample", windowText::kLblSample, 2760, 3000, 645, 195,
        windowText::kLblSampleTip, nullptr);
  label(Label4, "Label4", windowText::kLabel4, 1680, 3000, 1080, 255, windowText::kLabel4Tip,
        nullptr);

  txtPattern = new QLineEdit(toQt(windowText::kTxtPattern), this);
  place(txtPattern, "txtPattern", twips.rect(3000, 120, 615, 285), windowText::kTxtPatternTip);
  label(Label5, "Label5", windowText::kLabel5, 2040, 120, 855, 255, windowText::kLabel5Tip,
        txtPattern);

  button(cmdSaveUndo, "cmdSaveUndo", windowText::kCmdSaveUndo, 3840, 1800, 855, 495,
         windowText::kCmdSaveUndoTip);
  cmdSaveUndo->setVisible(false);
  button(cmdundoprev, "cmdundoprev", windowText::kCmdundoprev, 3840, 720, 855, 495,
         windowText::kCmdundoprevTip);
  button(cmdHelp, "cmdHelp", windowText::kCmdHelp, 3840, 2880, 855, 375, windowText::kCmdHelpTip);

  // The focus moves through the controls by their tab index; labels are passed over.
  QWidget* const order[] = {Dir1,        File1,       txtName, txtExt,  Combo1,
                            cmdRename,   cmdExit,     Drive1,  cmdUndo, txtPattern,
                            cmdSaveUndo, cmdundoprev, cmdHelp};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  connect(Dir1, &DirListBox::changed, this, [this] { Dir1_Change(); });
  connect(File1, &FileListBox::pathChanged, this, [this] { File1_PathChange(); });
  connect(txtPattern, &QLineEdit::textChanged, this, [this] { txtPattern_Change(); });
  connect(txtName, &QLineEdit::textChanged, this, [this] { txtName_Change(); });
  connect(txtExt, &QLineEdit::textChanged, this, [this] { txtExt_Change(); });
  connect(cmdRename, &QPushButton::clicked, this,
          [this] { guarded(this, windowText::kPlanning, [&] { core_.cmdRename_Click(); }); });
  connect(cmdUndo, &QPushButton::clicked, this,
          [this] { guarded(this, windowText::kUndoingLast, [&] { core_.cmdUndo_Click(); }); });
  connect(cmdSaveUndo, &QPushButton::clicked, this,
          [this] { guarded(this, windowText::kSavingUndo, [&] { core_.cmdSaveUndo_Click(); }); });
  connect(cmdundoprev, &QPushButton::clicked, this,
          [this] { guarded(this, windowText::kUndoingSaved, [&] { core_.Cmdundoprev_Click(); }); });
  connect(cmdHelp, &QPushButton::clicked, this,
          [this] { guarded(this, quorbix::text::kOpeningHelp, [&] { core_.cmdHelp_Click(); }); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

// Event handlers.

void frmMain::Drive1_Change() {
  const std::string drive = fromQt(Drive1->currentText());
  if (drive != "/" && !DirListBox::canEnter(drive)) {
    messageBox(std::string(quorbix::text::kDrive) + quorbix::upperAscii(drive) +
                   std::string(quorbix::text::kUnavailable),
               std::string(quorbix::text::kTitleOops), quorbix::Buttons::Ok);
    // Falling back to the root raises this handler once more, which moves both lists there.
    Drive1->setCurrentIndex(Drive1->findText(QStringLiteral("/")));
    return;
  }
  Dir1->setPath(drive);
}

void frmMain::Dir1_Change() {
  File1->setDirectory(Dir1->path());
  followDrive();
}

void frmMain::File1_PathChange() { File1->setPattern(fromQt(txtPattern->text())); }

void frmMain::txtPattern_Change() { File1->setPattern(fromQt(txtPattern->text())); }

void frmMain::txtName_Change() {
  guarded(this, windowText::kShowingSample, [&] { core_.showsample(); });
}

void frmMain::txtExt_Change() {
  guarded(this, windowText::kShowingSample, [&] { core_.showsample(); });
}

void frmMain::cmdExit_Click() { close(); }

void frmMain::followDrive() {
  if (mounts_.empty()) return;
  const int index = Drive1->findText(toQt(quorbix::mountOf(mounts_, Dir1->path())));
  if (index < 0 || index == Drive1->currentIndex()) return;
  Drive1->blockSignals(true);
  Drive1->setCurrentIndex(index);
  Drive1->blockSignals(false);
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!unloaded_) {
    unloaded_ = true;
    guarded(this, windowText::kClosing, [&] { core_.Form_Unload(); });
  }
  // The other windows close with the main window, and the program ends.
  windows_.hideAll();
  event->accept();
  QCoreApplication::quit();
}

// MainView.

std::string frmMain::dirPath() { return Dir1->path(); }

void frmMain::setDirPath(const std::string& path) { Dir1->setPath(path); }

int frmMain::fileCount() { return File1->count(); }

bool frmMain::fileSelected(int i) {
  const QListWidgetItem* item = File1->item(i);
  return item != nullptr && item->isSelected();
}

std::string frmMain::fileName(int i) { return File1->fileName(i); }

void frmMain::refreshFiles() { File1->refresh(); }

QLineEdit* frmMain::field(quorbix::MainField which) const {
  return which == quorbix::MainField::Extension ? txtExt : txtName;
}

std::string frmMain::fieldText(quorbix::MainField field) {
  switch (field) {
    case quorbix::MainField::Name:
      return fromQt(txtName->text());
    case quorbix::MainField::Extension:
      return fromQt(txtExt->text());
    case quorbix::MainField::Digits:
      return fromQt(Combo1->currentText());
  }
  return {};
}

void frmMain::setDigits(std::string_view text) {
  Combo1->setCurrentIndex(Combo1->findText(toQt(text)));
}

void frmMain::setSampleCaption(std::string_view caption) {
  lblSample->setText(toQt(caption));
  lblSample->setAccessibleName(lblSample->text());
  // The label grows and shrinks with its caption; its left and top edges stay put.
  lblSample->adjustSize();
}

void frmMain::selecttext(quorbix::MainField texttoselect) {
  QLineEdit* box = field(texttoselect);
  box->setVisible(true);
  box->setEnabled(true);
  box->setFocus(Qt::OtherFocusReason);
  box->setSelection(0, static_cast<int>(box->text().size()));
}

void frmMain::setUndoButtonsVisible(bool visible) {
  cmdUndo->setVisible(visible);
  cmdSaveUndo->setVisible(visible);
}

// Dialogs.

quorbix::Answer frmMain::messageBox(std::string_view prompt, std::string_view title,
                                    quorbix::Buttons buttons) {
  const bool yesNo = buttons == quorbix::Buttons::YesNo;
  // Outside a command (at start, or for the drive list) the main window asks.
  QWidget* owner = CommandWindow::current() != nullptr ? CommandWindow::current() : this;
  QMessageBox box(QMessageBox::NoIcon, toQt(title), quorbix::ui::promptText(prompt),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("messageBox"));
  int answer = 0;
  {
    const FocusReturn back(owner);
    answer = box.exec();
  }
  if (!yesNo) return quorbix::Answer::Ok;
  return answer == QMessageBox::Yes ? quorbix::Answer::Yes : quorbix::Answer::No;
}

std::string frmMain::fileDialog(quorbix::DialogKind kind, const std::string& startDir,
                                const std::vector<std::string>& places) {
  return cdgSave_.choose(windows_.dialogOwner(), kind, startDir, places);
}

bool frmMain::startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  QStringList args;
  for (std::size_t i = 1; i < argv.size(); ++i) args.append(toQt(argv[i]));
  return QProcess::startDetached(toQt(argv.front()), args);
}

}  // namespace quorbix::ui
