// SPDX-License-Identifier: GPL-3.0-or-later
// Window geometry is given in twips (1/1440 inch). The design was drawn for the desktop font
// of a plain X server, at which 15 twips make one logical pixel. A larger desktop font grows
// the twips and the windows' fonts by one ratio, as a large-font setting grows a twips design,
// so every caption still fits its control and each window keeps its proportions.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorbix::ui {

// The desktop font size the design's geometry was drawn for: Qt's own default where no desktop
// sets one.
inline constexpr qreal kDesignedPoints = 9;

// Pixels of `t` twips at the designed font size.
constexpr int twips(int t) { return t / 15; }

class TwipScale {
 public:
  // The scale of a window whose client area is `width` x `height` twips: the ratio of the
  // desktop font's size to the designed one, never below 1, and no larger than lets the
  // window with its frame fit the screen of `near` (the primary screen when null).
  static TwipScale forWindow(int width, int height, const QWidget* near = nullptr);

  qreal ratio() const { return ratio_; }
  int operator()(int t) const;
  QRect rect(int left, int top, int width, int height) const;
  QSize size(int width, int height) const;

  // A font the design gives in points ("MS Sans Serif"): the desktop's face, grown by the ratio.
  QFont font(qreal points) const;
  // The font of the controls the design gives none: the desktop's own, unless the screen held
  // the ratio back, when it shrinks by the same amount as the geometry.
  QFont windowFont() const;

 private:
  TwipScale(qreal ratio, const QFont& desktop, bool heldBack)
      : ratio_(ratio), desktop_(desktop), heldBack_(heldBack) {}

  qreal ratio_;
  QFont desktop_;
  bool heldBack_;  // the screen allowed less than the desktop font asked for
};

}  // namespace quorbix::ui
