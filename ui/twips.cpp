// SPDX-License-Identifier: GPL-3.0-or-later
#include "twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quorbix::ui {

namespace {

// The desktop font's size in points; a font given in pixels is taken at 96 pixels an inch, the
// logical resolution Qt lays windows out in.
qreal pointsOf(const QFont& font) {
  if (font.pointSizeF() > 0) return font.pointSizeF();
  return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : kDesignedPoints;
}

}  // namespace

TwipScale TwipScale::forWindow(int width, int height, const QWidget* near) {
  const QFont desktop = QApplication::font();
  const qreal asked = std::max<qreal>(1, pointsOf(desktop) / kDesignedPoints);
  qreal ratio = asked;

  const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr && width > 0 && height > 0) {
    // The window manager's frame is known only once the window is shown: room is left for a
    // title bar of twice the desktop font's line height and for a border on each side.
    const QRect room = screen->availableGeometry();
    const int border = 8;
    const int titleBar = 2 * QFontMetrics(desktop).height();
    const qreal fitsWide = (room.width() - 2 * border) * 15.0 / width;
    const qreal fitsHigh = (room.height() - titleBar - 2 * border) * 15.0 / height;
    // On a screen smaller than the design the design stays as drawn.
    ratio = std::max<qreal>(1, std::min({ratio, fitsWide, fitsHigh}));
  }
  return TwipScale(ratio, desktop, ratio < asked);
}

int TwipScale::operator()(int t) const { return static_cast<int>(std::lround(t * ratio_ / 15.0)); }

QRect TwipScale::rect(int left, int top, int width, int height) const {
  return QRect((*this)(left), (*this)(top), (*this)(width), (*this)(height));
}

QSize TwipScale::size(int width, int height) const {
  return QSize((*this)(width), (*this)(height));
}

QFont TwipScale::font(qreal points) const {
  QFont font = desktop_;
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points * ratio_);
  return font;
}

QFont TwipScale::windowFont() const {
  if (!heldBack_) return desktop_;
  QFont font = desktop_;
  font.setPointSizeF(kDesignedPoints * ratio_);
  return font;
}

}  // namespace quorbix::ui
