// SPDX-License-Identifier: GPL-3.0-or-later
#include "listmarks.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "qtext.h"

namespace quorbix::ui {

namespace {

// The reason describe() gave an entry, kept as its accessible description; the tooltip may
// carry the entry's text as well.
QString reasonOf(const QListWidgetItem* item) {
  return item->data(Qt::AccessibleDescriptionRole).toString();
}

QString tipOf(const QListWidgetItem* item, bool cutOff) {
  const QString reason = reasonOf(item);
  if (!cutOff) return reason;
  if (reason.isEmpty()) return item->text();
  return reason + QLatin1Char('\n') + item->text();
}

// Every change of an entry is a signal through the model and the view: of a batch of tens of
// thousands of entries, only the tooltips that differ are set.
void setTip(QListWidgetItem* item, const QString& tip) {
  if (item->data(Qt::ToolTipRole).toString() != tip) item->setToolTip(tip);
}

// The delegate of a list made by showWhole(). Such a list lays all its rows out at the size of
// one (there may be tens of thousands, each one line), and Qt measures that one row only: the
// delegate makes each row at least as wide as the widest entry, so that the list scrolls far
// enough sideways for it. It also tells which entries are wider than the list.
//
// Shaping the text of every entry to measure it would take many times as long as filling the
// list, so an entry of plain characters is measured as the sum of its characters' advances;
// only an entry whose sum comes too close to the list's width to tell is shaped.
class WholeEntries : public QStyledItemDelegate {
 public:
  explicit WholeEntries(QListWidget* list) : QStyledItemDelegate(list), list_(list) {
    forgetMetrics();
    list->installEventFilter(this);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!natural_) size.setWidth(std::max(size.width(), widest_));
    return size;
  }

  void tipAll() { tip(nullptr); }

  // tipAll() for a list whose entries are all new, `texts` as they were added: none has an
  // icon, a reason or a tooltip yet, so only an entry cut off gets one, its text.
  void tipNew(const QStringList& texts) {
    if (texts.size() != list_->count()) {
      tipAll();
      return;
    }
    tip(&texts);
  }

  // The tooltip of one entry whose reason or icon has just changed.
  void tipOne(QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row < 0) return;
    const Span span = measure(row);
    if (span.estimate > widest_) setWidest(std::max(span.estimate, exactWidth(row)));
    if (room_ < 0) room_ = room();
    setTip(item, tipOf(item, cutOff(row, span, room_)));
  }

 protected:
  // The delegate's own filter is for editors, and would take the list's keys (Escape) as an
  // editor's: the list's events only pass by here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != list_) return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::FontChange:
      case QEvent::StyleChange:
        forgetMetrics();
        tipAll();
        break;
      case QEvent::Resize:
        if (room() != room_) tipAll();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void tip(const QStringList* fresh) {
    const int count = list_->count();
    std::vector<Span> spans(static_cast<std::size_t>(count));
    int widest = 0;
    int widestRow = -1;
    for (int row = 0; row < count; ++row) {
      const Span span = fresh != nullptr ? measure(row, (*fresh)[row], false) : measure(row);
      spans[static_cast<std::size_t>(row)] = span;
      if (span.estimate > widest) {
        widest = span.estimate;
        widestRow = row;
      }
    }
    // The widest estimate is shaped too, so that the list reaches at least the end of it.
    if (widestRow >= 0) widest = std::max(widest, exactWidth(widestRow));
    setWidest(widest);

    room_ = room();
    for (int row = 0; row < count; ++row) {
      const bool cut = cutOff(row, spans[static_cast<std::size_t>(row)], room_);
      if (fresh != nullptr) {
        if (cut) list_->item(row)->setToolTip((*fresh)[row]);
        continue;
      }
      QListWidgetItem* item = list_->item(row);
      setTip(item, tipOf(item, cut));
    }
  }

  // The width an entry takes in its row, text, margins and icon: about `estimate`, and short
  // of a font's odd kerning between `least` and `most`.
  struct Span {
    int estimate = 0;
    int least = 0;
    int most = 0;
  };

  Span measure(int row) {
    const QListWidgetItem* item = list_->item(row);
    // Whether the delegate gives the row an icon's room, as Qt's own delegate decides it.
    const QVariant decoration = item->data(Qt::DecorationRole);
    const bool icon = decoration.isValid() && !decoration.isNull();
    return measure(row, item->text(), icon);
  }

  Span measure(int row, const QString& text, bool icon) {
    if (icon && iconSize_ != list_->iconSize()) {
      iconSize_ = list_->iconSize();
      iconExtra_.reset();
    }
    std::optional<int>& extra = icon ? iconExtra_ : plainExtra_;
    const std::optional<qreal> sum = advances(text);
    if (!sum || !extra) {
      const int exact = exactWidth(row);
      // What the row takes beyond its text is the same for every row of its kind.
      if (sum) extra = exact - static_cast<int>(std::ceil(metrics_->horizontalAdvance(text)));
      return {exact, exact, exact};
    }
    const int estimate = static_cast<int>(std::ceil(*sum)) + *extra;
    // Kerning and ligatures move a shaped text a little from the sum of its advances.
    const int slack = estimate / 32 + 2;
    return {estimate, estimate - slack, estimate + slack};
  }

  bool cutOff(int row, const Span& span, int room) {
    if (span.most <= room) return false;
    if (span.least > room) return true;
    return exactWidth(row) > room;
  }

  // The width Qt's own delegate gives the row, the widest entry aside.
  int exactWidth(int row) {
    natural_ = true;
    const int width = list_->sizeHintForIndex(list_->model()->index(row, 0)).width();
    natural_ = false;
    return width;
  }

  // The sum of the advances of the characters of `text`; none where that sum may say little of
  // the width the text is laid out in: a control character (a line break in a file name), or
  // any character from U+0300 on, where the combining marks and the scripts whose letters
  // join or take their shape from their neighbours begin.
  std::optional<qreal> advances(const QString& text) {
    qreal sum = 0;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u >= advance_.size()) return std::nullopt;
      qreal& advance = advance_[u];
      if (advance < 0) advance = metrics_->horizontalAdvance(c);
      sum += advance;
    }
    return sum;
  }

  // The width of the list's viewport once the list is laid out. A list not shown yet has not
  // sized its viewport, and a list just filled shows or hides its vertical scroll bar only when
  // it lays its rows out again: so the width comes from the list's own size and its rows.
  int room() {
    const QSize most = list_->maximumViewportSize();
    const int width = most.width() - 2 * list_->spacing();
    const QScrollBar* bar = list_->verticalScrollBar();
    const Qt::ScrollBarPolicy policy = list_->verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAlwaysOff ||
        list_->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0) {
      return width;  // a transient bar is drawn over the rows and takes no room
    }
    bool needed = policy == Qt::ScrollBarAlwaysOn;
    if (!needed && list_->count() > 0) {
      natural_ = true;
      const qint64 rowHeight = list_->sizeHintForIndex(list_->model()->index(0, 0)).height();
      natural_ = false;
      int height = most.height();
      if (widest_ > width) height -= list_->horizontalScrollBar()->sizeHint().height();
      needed = list_->count() * (rowHeight + list_->spacing()) > height;
    }
    return needed ? width - bar->sizeHint().width() : width;
  }

  void setWidest(int widest) {
    if (widest == widest_) return;
    widest_ = widest;
    // The view lays its rows out again, with the size of a row taken anew.
    emit sizeHintChanged(list_->model()->index(0, 0));
  }

  void forgetMetrics() {
    metrics_.emplace(list_->font());
    advance_.fill(-1);
    plainExtra_.reset();
    iconExtra_.reset();
    room_ = -1;
  }

  QListWidget* list_;
  int widest_ = 0;
  bool natural_ = false;
  // The width the tooltips were last set for; -1 before that.
  int room_ = -1;
  std::optional<QFontMetricsF> metrics_;
  std::array<qreal, 0x300> advance_{};
  // What a row takes beyond its text, without and with an icon (of iconSize_).
  std::optional<int> plainExtra_;
  std::optional<int> iconExtra_;
  QSize iconSize_;
};

WholeEntries* wholeEntriesOf(const QListWidget* list) {
  return list == nullptr ? nullptr : dynamic_cast<WholeEntries*>(list->itemDelegate());
}

}  // namespace

void showWhole(QListWidget* list) {
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setItemDelegate(new WholeEntries(list));
}

void tipWideEntries(QListWidget* list) {
  if (WholeEntries* whole = wholeEntriesOf(list)) whole->tipAll();
}

void tipNewEntries(QListWidget* list, const QStringList& texts) {
  if (WholeEntries* whole = wholeEntriesOf(list)) whole->tipNew(texts);
}

void describe(QListWidgetItem* item, const std::string& why) {
  const QString text = toQt(why);
  item->setData(Qt::AccessibleDescriptionRole, text);
  if (WholeEntries* whole = wholeEntriesOf(item->listWidget())) {
    whole->tipOne(item);
  } else {
    item->setToolTip(text);
  }
}

ProblemMark::ProblemMark(const QWidget* list)
    : icon(list->style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      // Qt's palette has no warning role of its own: a red that reads on the list's
      // background, light or dark.
      colour(list->palette().color(QPalette::Base).lightness() < 128 ? QColor(255, 120, 110)
                                                                     : QColor(176, 0, 0)) {}

void markProblem(QListWidgetItem* item, const ProblemMark& mark, const std::string& why) {
  // The icon first: it takes room in the row, which describe() measures.
  item->setIcon(mark.icon);
  item->setForeground(mark.colour);
  describe(item, why);
}

}  // namespace quorbix::ui
