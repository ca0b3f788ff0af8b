// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmUnname.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <string_view>
#include <utility>

#include "dialogbuttons.h"
#include "guarded.h"
#include "listmarks.h"
#include "qtext.h"
#include "rules/texts.h"
#include "rules/texts_windows.h"
#include "twips.h"
#include "windowmaker.h"

namespace quorbix::ui {

namespace {

using quorbix::ui::initIcons;
using quorbix::ui::toQt;
using quorbix::ui::TwipScale;
// The window's own captions and tooltips.
namespace windowText = quorbix::text::unname;

QPushButton* makeFocusButton(QWidget* parent, const char* name, std::string_view caption,
                             const QRect& where, std::string_view tip) {
  auto* button = quorbix::ui::makeButton(parent, name, caption, where, tip);
  // The window has no default button: Enter presses the button that has the focus and nothing
  // else, so Qt must not promote a button to default when the window opens.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

frmUnname::frmUnname(const quorbix::UnnameUses& uses, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      form_(uses, *this) {
  initIcons();
  setObjectName(QStringLiteral("frmUnname"));
  setWindowTitle(toQt(windowText::kCaption));
  setWindowIcon(QIcon(QStringLiteral(":/icons/unname.png")));
  const TwipScale twips = TwipScale::forWindow(3285, 2730, owner);
  setFixedSize(twips.size(3285, 2730));
  setFont(twips.windowFont());
  setModal(false);
  buildControls(twips);
}

void frmUnname::showWindow() { bringUp(this); }

void frmUnname::unloadWindow() {
  unloadLater(this);
  emit unloaded();
}

void frmUnname::buildControls(const TwipScale& twips) {
  const QString listTip = toQt(windowText::kList1Tip);

  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(twips.rect(120, 480, 3015, 1620));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  List1->setSortingEnabled(false);
  List1->setUniformItemSizes(true);
  // A long name is read in full: the list scrolls sideways to it.
  quorbix::ui::showWhole(List1);
  List1->setToolTip(listTip);
  List1->setAccessibleName(toQt(windowText::kList1Name));
  // The tooltip is also what the list is described as, as in the main window.
  List1->setAccessibleDescription(List1->toolTip());

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setText(toQt(windowText::kLabel1));
  Label1->setGeometry(twips.rect(120, 120, 3135, 375));
  QFont font = twips.font(9.75);
  font.setBold(true);
  // The heading must fit its fixed box; where the default face is too wide at this size, a
  // narrower cut of the same face is taken.
  for (int stretch : {QFont::SemiCondensed, QFont::Condensed}) {
    if (QFontMetrics(font).horizontalAdvance(Label1->text()) <= Label1->width()) break;
    font.setStretch(stretch);
  }
  Label1->setFont(font);
  Label1->setToolTip(listTip);

  cmdOk = makeFocusButton(this, "cmdOk", windowText::kCmdOk, twips.rect(120, 2280, 855, 375),
                          windowText::kCmdOkTip);
  cmdSave = makeFocusButton(this, "cmdSave", windowText::kCmdSave, twips.rect(2280, 2280, 855, 375),
                            windowText::kCmdSaveTip);
  cmdHelp = makeFocusButton(this, "cmdHelp", windowText::kCmdHelp, twips.rect(1200, 2280, 855, 375),
                            windowText::kCmdHelpTip);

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
  // Screen readers get the entries without the marks that order right-to-left names.
  std::vector<std::pair<int, QString>> plain;
  for (const std::string& item : items) {
    quorbix::ui::EntryText text = quorbix::ui::entryText(item);
    if (!text.plain.isEmpty())
      plain.emplace_back(static_cast<int>(shown.size()), std::move(text.plain));
    shown.append(std::move(text.shown));
  }
  const int first = List1->count();
  List1->addItems(shown);
  for (const auto& [row, text] : plain) {
    List1->item(first + row)->setData(Qt::AccessibleTextRole, text);
  }
  // Each failure of the batch just run says why it failed; lines of earlier runs cannot.
  for (std::size_t i = 0; i < items.size() && i < reasons.size(); ++i) {
    if (!reasons[i].empty()) {
      quorbix::ui::describe(List1->item(first + static_cast<int>(i)), reasons[i]);
    }
  }
  // More rows may bring the vertical scroll bar, and narrow the room of the earlier ones too.
  quorbix::ui::tipWideEntries(List1);
}

void frmUnname::reject() { cmdHelp->click(); }

void frmUnname::closeEvent(QCloseEvent* event) {
  // A window the core has already unloaded, or one loaded but not shown yet, closes without a
  // word to the core.
  if (!isVisible()) {
    event->accept();
    return;
  }
  event->ignore();
  quorbix::ui::guarded(this, windowText::kClosing, [&] { form_.closed(); });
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
  quorbix::ui::guarded(this, windowText::kClearing, [&] { form_.cmdOk_Click(); });
}

void frmUnname::cmdSave_Click() {
  quorbix::ui::guarded(this, windowText::kSaving, [&] { form_.cmdSave_Click(); });
}

void frmUnname::cmdHelp_Click() {
  quorbix::ui::guarded(this, quorbix::text::kOpeningHelp, [&] { form_.cmdHelp_Click(); });
}

}  // namespace quorbix::ui
