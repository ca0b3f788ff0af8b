// SPDX-License-Identifier: GPL-3.0-or-later
// Window geometry is given in twips: 15 twips make one logical pixel.
#pragma once

#include <QRect>

namespace quorbix::ui {

constexpr int twips(int t) { return t / 15; }
inline QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twips(left), twips(top), twips(width), twips(height));
}

}  // namespace quorbix::ui
