// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmShownames.h"

#include <QCloseEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <string_view>
#include <utility>

#include "batchloop.h"
#include "dialogbuttons.h"
#include "guarded.h"
#include "listmarks.h"
#include "qtext.h"
#include "rules/texts.h"
#include "rules/texts_windows.h"
#include "system/dirlist.h"
#include "twips.h"
#include "windowmaker.h"
#include "wrapbutton.h"

namespace quorbix::ui {

namespace {

using quorbix::ui::initIcons;
using quorbix::ui::makeButton;
using quorbix::ui::toQt;
using quorbix::ui::TwipScale;
// The window's own captions and tooltips.
namespace windowText = quorbix::text::shownames;

// The windows' "MS Sans Serif" is the desktop's sans-serif; these labels are bold.
QFont boldFont(const TwipScale& twips, qreal points, bool italic = false) {
  QFont font = twips.font(points);
  font.setBold(true);
  font.setItalic(italic);
  return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, std::string_view caption, const QRect& where,
                  const QFont& font, std::string_view tip) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Paths and file names are shown as they are, never as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(toQt(caption));
  label->setGeometry(where);
  label->setFont(font);
  label->setToolTip(toQt(tip));
  return label;
}

}  // namespace

frmShownames::frmShownames(const quorbix::ShownamesUses& uses, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      form_(uses, *this, *this) {
  initIcons();
  setObjectName(QStringLiteral("frmShownames"));
  setWindowTitle(toQt(windowText::kCaption));
  setWindowIcon(QIcon(QStringLiteral(":/icons/quorbix.png")));
  const TwipScale twips = TwipScale::forWindow(4200, 3660, owner);
  setFixedSize(twips.size(4200, 3660));
  setFont(twips.windowFont());
  setModal(false);
  buildControls(twips);
}

void frmShownames::showWindow() { bringUp(this); }

void frmShownames::unloadWindow() {
  unloadLater(this);
  emit unloaded();
}

void frmShownames::buildControls(const TwipScale& twips) {
  const QFont small = boldFont(twips, 8.25);

  // Created in tab order, so the focus chain follows it.
  cmdOk = makeButton(this, "cmdOk", windowText::kCmdOk, twips.rect(120, 3120, 735, 375),
                     windowText::kCmdOkTip);
  cmdOk->setDefault(true);

  Label1 = makeLabel(this, "Label1", windowText::kLabel1, twips.rect(1560, 30, 630, 195), small,
                     windowText::kLabel1Tip);
  Label1->adjustSize();

  Label2 = makeLabel(this, "Label2", windowText::kLabel2, twips.rect(120, 2640, 3135, 375),
                     boldFont(twips, 13.5, true), windowText::kLabel2Tip);
  QPalette red = Label2->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  Label2->setPalette(red);

  cmdCancel = makeButton(this, "cmdCancel", windowText::kCmdCancel,
                         twips.rect(1080, 3120, 855, 375), windowText::kCmdCancelTip);

  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setGeometry(twips.rect(120, 720, 3975, 1815));
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The core hands the entries over in the order to show; every row is one line of text, so a
  // batch of 32767 entries is laid out without measuring each row.
  List1->setSortingEnabled(false);
  List1->setUniformItemSizes(true);
  // A long name is read in full before OK: the list scrolls sideways to it.
  quorbix::ui::showWhole(List1);
  List1->setToolTip(toQt(windowText::kList1Tip));
  List1->setAccessibleName(toQt(windowText::kList1Name));
  // The tooltip is also what the list is described as, as in the main window.
  List1->setAccessibleDescription(List1->toolTip());

  // The tall button lets its caption break onto a second line.
  cmdRemove = new WrapButton(toQt(windowText::kCmdRemove), this);
  cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
  cmdRemove->setGeometry(twips.rect(3240, 3000, 855, 495));
  cmdRemove->setToolTip(toQt(windowText::kCmdRemoveTip));

  Label3 = makeLabel(this, "Label3", windowText::kLabel3, twips.rect(120, 360, 3960, 255), small,
                     windowText::kLabel3Tip);
  Label4 = makeLabel(this, "Label4", windowText::kLabel4, twips.rect(120, 30, 765, 195), small,
                     windowText::kLabel4Tip);
  Label4->adjustSize();
  Label5 = makeLabel(this, "Label5", windowText::kLabel5, twips.rect(960, 30, 225, 195), small,
                     windowText::kLabel5Tip);
  Label5->adjustSize();

  cmdHelp = makeButton(this, "cmdHelp", windowText::kCmdHelp, twips.rect(2160, 3120, 855, 375),
                       windowText::kCmdHelpTip);

  // Under the list, as wide as it, above the buttons; hidden until a batch runs long.
  prgBatch = new QProgressBar(this);
  prgBatch->setObjectName(QStringLiteral("prgBatch"));
  prgBatch->setGeometry(twips.rect(120, 2640, 3975, 345));
  prgBatch->setFocusPolicy(Qt::NoFocus);
  prgBatch->setTextVisible(true);
  prgBatch->hide();

  setTabOrder(cmdOk, cmdCancel);
  setTabOrder(cmdCancel, List1);
  setTabOrder(List1, cmdRemove);
  setTabOrder(cmdRemove, cmdHelp);
  cmdOk->setFocus();

  connect(cmdOk, &QPushButton::clicked, this, &frmShownames::cmdOk_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmShownames::cmdCancel_Click);
  connect(cmdRemove, &QPushButton::clicked, this, &frmShownames::cmdRemove_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &frmShownames::cmdHelp_Click);
}

void frmShownames::setCaption(quorbix::ShownamesLabel label, const std::string& caption) {
  const QString text = quorbix::ui::toQt(caption);
  switch (label) {
    case quorbix::ShownamesLabel::Heading:
      Label1->setText(text);
      Label1->adjustSize();
      break;
    case quorbix::ShownamesLabel::Directory:
      Label3->setText(text);
      break;
    case quorbix::ShownamesLabel::Count:
      Label5->setText(text);
      Label5->adjustSize();
      break;
  }
}

// The list is filled in one batch, in the order given.
void frmShownames::showEntries(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(entries_.size()));
  // Screen readers get the entries without the marks that order right-to-left names.
  std::vector<std::pair<int, QString>> plain;
  for (const std::string& entry : entries_) {
    quorbix::ui::EntryText text = quorbix::ui::entryText(entry, quorbix::text::kRenamePrefix);
    if (!text.plain.isEmpty())
      plain.emplace_back(static_cast<int>(shown.size()), std::move(text.plain));
    shown.append(std::move(text.shown));
  }
  List1->setUpdatesEnabled(false);
  List1->clear();
  List1->addItems(shown);
  for (const auto& [row, text] : plain) List1->item(row)->setData(Qt::AccessibleTextRole, text);
  quorbix::ui::tipNewEntries(List1, shown);
  List1->setUpdatesEnabled(true);
}

void frmShownames::markEntries(const std::vector<quorbix::EntryProblem>& problems) {
  // Every row keeps the height of a line of text, the marked ones too: the list lays out
  // tens of thousands of rows only when all have one height.
  const int line = List1->fontMetrics().height();
  List1->setIconSize(QSize(line, line));
  const quorbix::ui::ProblemMark mark(List1);
  for (const quorbix::EntryProblem& problem : problems) {
    if (QListWidgetItem* item = List1->item(problem.row)) {
      quorbix::ui::markProblem(item, mark, problem.problem);
    }
  }
}

int frmShownames::entryCount() { return static_cast<int>(entries_.size()); }

std::string frmShownames::entryText(int i) { return entries_.at(static_cast<std::size_t>(i)); }

std::vector<int> frmShownames::selectedRows() {
  std::vector<int> rows;
  const QModelIndexList selected = List1->selectionModel()->selectedRows();
  rows.reserve(static_cast<std::size_t>(selected.size()));
  for (const QModelIndex& index : selected) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void frmShownames::run(const std::function<void()>& job, quorbix::BatchProgress& progress) {
  quorbix::ui::runBeside(this, job, progress, [&] { showProgress(progress); });
}

void frmShownames::showProgress(const quorbix::BatchProgress& progress) {
  const long handled = progress.handled.load(std::memory_order_relaxed);
  const bool stopping = progress.stopAsked.load(std::memory_order_relaxed);
  if (prgBatch->isHidden()) {
    Label2->hide();
    prgBatch->setRange(0, static_cast<int>(progress.planned));
    prgBatch->show();
    // A screen reader reads the display out as the batch goes, the count as its value; its
    // name changes only when the batch is asked to stop, and so is read out once.
    prgBatch->setFocus(Qt::OtherFocusReason);
  }
  const QString shown = toQt(quorbix::progressText(handled, progress.planned, stopping));
  // A name in the format would be read as a placeholder where it holds a "%".
  prgBatch->setFormat(QString(shown).replace(QLatin1Char('%'), QLatin1String("%%")));
  prgBatch->setValue(static_cast<int>(handled));
  const QString name = toQt(stopping ? text::kProgressNameStopping : text::kProgressNameRunning);
  if (prgBatch->accessibleName() != name) {
    prgBatch->setAccessibleName(name);
    prgBatch->setToolTip(name);
  }
}

void frmShownames::reject() { cmdCancel->click(); }

void frmShownames::closeEvent(QCloseEvent* event) {
  // A window the core has already unloaded is only waiting to be deleted.
  if (!isVisible()) {
    event->accept();
    return;
  }
  event->ignore();
  cmdCancel_Click();
}

void frmShownames::cmdOk_Click() {
  quorbix::ui::guarded(this, windowText::kRenaming, [&] { form_.cmdOk_Click(); });
}

void frmShownames::cmdCancel_Click() {
  quorbix::ui::guarded(this, windowText::kClosing, [&] { form_.cmdCancel_Click(); });
}

void frmShownames::cmdRemove_Click() {
  quorbix::ui::guarded(this, windowText::kRemoving, [&] { form_.cmdRemove_Click(); });
}

void frmShownames::cmdHelp_Click() {
  quorbix::ui::guarded(this, quorbix::text::kOpeningHelp, [&] { form_.cmdHelp_Click(); });
}

}  // namespace quorbix::ui
