// SPDX-License-Identifier: GPL-3.0-or-later
// The system's request to end (SIGTERM at logout or shutdown, SIGHUP, SIGINT from Ctrl+C)
// closes the program as EXIT does: a running batch stops after the rename in progress, and
// the main window then closes, which deletes the working files as on every close.
#pragma once

class QWidget;

namespace quorbix::ui {

// Installs the handlers; `window` is closed once the event loop takes the request.
void closeOnEndSignals(QWidget* window);

}  // namespace quorbix::ui
