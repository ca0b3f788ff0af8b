// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtext.h"

namespace quorbix::ui {

QString toQt(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

QString promptText(std::string_view prompt) {
  QString shown = toQt(prompt);
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

}  // namespace quorbix::ui
