// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons and icons of the two secondary windows.
#pragma once

#include <QRect>
#include <string_view>

class QPushButton;
class QWidget;

namespace quorbix::ui {

// A button of the secondary windows: its design name, caption, place and tooltip.
QPushButton* makeButton(QWidget* parent, const char* name, std::string_view caption,
                        const QRect& where, std::string_view tip);

// The icons live in the static ui library, whose resources are registered only on request.
void initIcons();

}  // namespace quorbix::ui
