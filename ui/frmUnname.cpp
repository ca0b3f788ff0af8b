// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmUnname.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include "dialogbuttons.h"
#include "guarded.h"
#include "listmarks.h"
#include "qtext.h"
#include "twips.h"

namespace quorbix::ui {

namespace {

using quorbix::ui::initIcons;
using quorbix::ui::twips;
using quorbix::ui::twipsRect;

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QPushButton* makeFocusButton(QWidget* parent, const char* name, const QString& caption,
                             const QRect& where, const QString& tip) {
  auto* button = quorbix::ui::makeButton(parent, name, caption, where, tip);
  // The window has no default button: Enter presses the button that has the focus and nothing
  // else, so Qt must not promote a button to default when the window opens.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

frmUnname::frmUnname(quorbix::Context& context, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      form_(context, *this) {
  initIcons();
  setObjectName(QStringLiteral("frmUnname"));
  setWindowTitle(QStringLiteral("Files not renamed:"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/unname.png")));
  setFixedSize(twips(3285), twips(2730));
  setModal(false);
  buildControls();
}

void frmUnname::buildControls() {
  const QString listTip = QStringLiteral(
      "Show here are the files that could not be renamed, for whatever reason (see the 'Readme "
      "for more info)");

  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(twipsRect(120, 480, 3015, 1620));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  List1->setSortingEnabled(false);
  List1->setUniformItemSizes(true);
  // A long name is read in full: the list scrolls sideways to it.
  quorbix::ui::showWhole(List1);
  List1->setToolTip(listTip);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setText(QStringLiteral("These could not be renamed:"));
  Label1->setGeometry(twipsRect(120, 120, 3135, 375));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(9.75);
  font.setBold(true);
  // The heading must fit its fixed box; where the default face is too wide at this size, a
  // narrower cut of the same face is taken.
  for (int stretch : {QFont::SemiCondensed, QFont::Condensed}) {
    if (QFontMetrics(font).horizontalAdvance(Label1->text()) <= Label1->width()) break;
    font.setStretch(stretch);
  }
  Label1->setFont(font);
  Label1->setToolTip(listTip);

  cmdOk = makeFocusButton(this, "cmdOk", QStringLiteral("&OK"), twipsRect(120, 2280, 855, 375),
                          QStringLiteral("This is an 'OK' button."));
  cmdSave = makeFocusButton(this, "cmdSave", QStringLiteral("&Save list"),
                            twipsRect(2280, 2280, 855, 375),
                            QStringLiteral("Use this to save the list of unrenamed files."));
  cmdHelp =
      makeFocusButton(this, "cmdHelp", QStringLiteral("Read&Me"), twipsRect(1200, 2280, 855, 375),
                      QStringLiteral("Click me to refer to the 'Readme'."));

  setTabOrder(List1, cmdOk);
  setTabOrder(cmdOk, cmdSave);
  setTabOrder(cmdSave, cmdHelp);
  List1->setFocus();

  connect(cmdOk, &QPushButton::clicked, this, &frmUnname::cmdOk_Click);
  connect(cmdSave, &QPushButton::clicked, this, &frmUnname::cmdSave_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &frmUnname::cmdHelp_Click);
}

void frmUnname::addItems(const std::vector<std::string>& items,
                         const std::vector<std::string>& reasons) {
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) shown.append(quorbix::ui::toQt(item));
  const int first = List1->count();
  List1->addItems(shown);
  // Each failure of the batch just run says why it failed; lines of earlier runs cannot.
  for (std::size_t i = 0; i < items.size() && i < reasons.size(); ++i) {
    if (!reasons[i].empty()) {
      quorbix::ui::describe(List1->item(first + static_cast<int>(i)), reasons[i]);
    }
  }
  // More rows may bring the vertical scroll bar, and narrow the room of the earlier ones too.
  quorbix::ui::tipWideEntries(List1);
}

std::string frmUnname::cdgSave(quorbix::DialogKind kind, const QString& firstDir,
                               const std::vector<std::string>& places) {
  // Save Undo and Undo Previous use the dialog while this window is loaded but hidden; the
  // dialog then stands over the main window instead of over an invisible one.
  QWidget* anchor = isVisible() || parentWidget() == nullptr ? this : parentWidget();
  // The dialog's settings never change, so each use gets a fresh one with exactly those
  // settings and no file name left from the use before; only the folder last browsed is kept.
  QPointer<QFileDialog> dialog = new QFileDialog(anchor, QStringLiteral("SAVE UNNAMEABLE FILES"));
  dialog->setObjectName(QStringLiteral("cdgSave"));
  // Qt's own dialog, the same on every desktop (and one that tests can answer).
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // Never the program's own working directory, which users need never see.
  if (cdgSaveDir_.isEmpty()) cdgSaveDir_ = firstDir;
  if (!cdgSaveDir_.isEmpty()) dialog->setDirectory(cdgSaveDir_);
  const bool save = kind == quorbix::DialogKind::Save;
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt keeps the side bar in its settings, which every Qt program's dialog shares: the
  // places are shown for this use only, and the side bar is given back as it was.
  const QList<QUrl> usualPlaces = dialog->sidebarUrls();
  if (!places.empty()) {
    QList<QUrl> sidebar = usualPlaces;
    for (const std::string& place : places) {
      const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(place)));
      if (!sidebar.contains(url)) sidebar.append(url);
    }
    dialog->setSidebarUrls(sidebar);
  }

  const int result = dialog->exec();
  if (dialog == nullptr) return {};
  if (!places.empty()) dialog->setSidebarUrls(usualPlaces);
  cdgSaveDir_ = dialog->directory().absolutePath();
  const QStringList chosen = dialog->selectedFiles();
  delete dialog;
  if (result != QDialog::Accepted || chosen.isEmpty()) return {};
  return pathBytes(chosen.first());
}

void frmUnname::reject() { cmdHelp->click(); }

void frmUnname::closeEvent(QCloseEvent* event) {
  // A window the core has already unloaded, or one loaded hidden for the dialog, closes
  // without a word to the core.
  if (!isVisible()) {
    event->accept();
    return;
  }
  event->ignore();
  quorbix::ui::guarded(this, "Closing the list of failures", [&] { form_.closed(); });
}

void frmUnname::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button; elsewhere (on the list) it does nothing, since the
  // window has no default button.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void frmUnname::cmdOk_Click() {
  quorbix::ui::guarded(this, "Clearing the list of failures", [&] { form_.cmdOk_Click(); });
}

void frmUnname::cmdSave_Click() {
  quorbix::ui::guarded(this, "Saving the list of failures", [&] { form_.cmdSave_Click(); });
}

void frmUnname::cmdHelp_Click() {
  quorbix::ui::guarded(this, "Opening the help", [&] { form_.cmdHelp_Click(); });
}

}  // namespace quorbix::ui
