// SPDX-License-Identifier: GPL-3.0-or-later
#include "guarded.h"

#include <QMessageBox>
#include <QWidget>
#include <cstdlib>
#include <exception>

#include "commandwindow.h"
#include "endsignals.h"
#include "qtext.h"
#include "rules/fileerror.h"
#include "rules/texts.h"
#include "rules/texts_program.h"

namespace quorbix::ui {

void guarded(QWidget* parent, std::string_view doing, const std::function<void()>& procedure) {
  QString message = toQt(doing);
  try {
    // The procedure's message boxes and file dialog stand over the window it was started from.
    const CommandWindow command(parent);
    procedure();
    return;
  } catch (const FileError& e) {
    message += toQt(text::kUntrappedGap) + toQt(e.operation()) + toQt(text::kUntrappedFailed) +
               toQt(e.path()) + toQt(text::kUntrappedReason) + toQt(e.reason());
  } catch (const std::exception& e) {
    message += toQt(text::kUntrappedUnexpected) + toQt(text::kUntrappedReason) +
               QString::fromLocal8Bit(e.what());
  } catch (...) {
    message += toQt(text::kUntrappedUnexpected);
  }
  // Logging out while this is shown ends the program as the failure does, keeping the working
  // files, not as EXIT would by deleting them.
  failOnEndSignals();
  QMessageBox::critical(parent, toQt(text::kTitleProgram), message);
  std::_Exit(1);
}

}  // namespace quorbix::ui
