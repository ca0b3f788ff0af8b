// SPDX-License-Identifier: GPL-3.0-or-later
// The system's request to end (SIGTERM at logout or shutdown, SIGHUP, SIGINT from Ctrl+C)
// closes the program as EXIT does, whatever it is doing: a running batch stops after the
// rename in progress, and the main window then closes, which deletes the working files as on
// every close, while "unnameable" and the undo history stay.
#pragma once

class QWidget;

namespace quorbix::ui {

// Installs the handlers, as early as the program can: a request that comes before the main
// window listens waits for it.
void catchEndSignals();
// Installs the handlers if need be, and listens for them in every event loop, the main one
// and those of a modal message box or file dialog alike. The first request taken closes
// `window` and ends the program there with status 0.
void closeOnEndSignals(QWidget* window);
// For a program that is already ending on a failure, telling the user in a message box: a
// request then ends it at once with the failure's status, and the working files stay for the
// next start, as they do when that message is closed.
void failOnEndSignals();

// While a batch runs beside the windows (a long one, on a slow drive), the event loop that
// keeps them alive takes no request to end: the batch sees the request itself and stops after
// the rename in progress, and the program ends as above once the batch is over. Held as long
// as the object lives.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
};

}  // namespace quorbix::ui
