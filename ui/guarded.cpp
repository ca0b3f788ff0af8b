// SPDX-License-Identifier: GPL-3.0-or-later
#include "guarded.h"

#include <QMessageBox>
#include <QWidget>
#include <cstdlib>
#include <exception>

#include "commandwindow.h"
#include "endsignals.h"
#include "fileerror.h"
#include "qtext.h"
#include "texts.h"

namespace quorbix::ui {

void guarded(QWidget* parent, const char* doing, const std::function<void()>& procedure) {
  QString message;
  const QString what = QString::fromLatin1(doing);
  try {
    // The procedure's message boxes and file dialog stand over the window it was started from.
    const CommandWindow command(parent);
    procedure();
    return;
  } catch (const FileError& e) {
    message = QStringLiteral("%1: %2 failed.\nFile: %3\nReason: %4")
                  .arg(what, toQt(e.operation()), toQt(e.path()), toQt(e.reason()));
  } catch (const std::exception& e) {
    message = QStringLiteral("%1 failed unexpectedly.\nReason: %2")
                  .arg(what, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    message = QStringLiteral("%1 failed unexpectedly.").arg(what);
  }
  // Logging out while this is shown ends the program as the failure does, keeping the working
  // files, not as EXIT would by deleting them.
  failOnEndSignals();
  QMessageBox::critical(parent, toQt(text::kTitleProgram), message);
  std::_Exit(1);
}

}  // namespace quorbix::ui
