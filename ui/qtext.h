// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes; they are shown as UTF-8 (invalid bytes as replacement characters)
// while the bytes themselves travel beside the shown text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorbix::ui {

QString toQt(std::string_view bytes);
std::string fromQt(const QString& text);
// A prompt's "\r" line breaks as Qt shows them.
QString promptText(std::string_view prompt);

}  // namespace quorbix::ui
