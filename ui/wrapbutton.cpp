// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrapbutton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace quorbix::ui {

// Paints in layers, bevel, then caption, then focus frame, drawing the caption itself because the
// standard push button label does not word-wrap.
void WrapButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  // Copied above first, since this option goes on to the style calls below without its text.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  // Where the style hides shortcut underlines, "&Undo" is drawn as plain "Undo", still without the
  // ampersand.
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
    flags |= Qt::TextHideMnemonic;
  const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  painter.drawItemText(contents, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);

  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Must follow initFrom, which sets the rectangle to the whole widget.
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace quorbix::ui
