// SPDX-License-Identifier: GPL-3.0-or-later
#include "endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "batch/stop.h"
#include "commandline.h"

namespace quorbix::ui {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
int wakeFd[2] = {-1, -1};
// Set on the event loop's thread once the program is ending on a failure.
bool failing = false;
// What takes the requests in the event loop, and how many holds keep it from them.
QPointer<QSocketNotifier> listener;
int holds = 0;

// Only what a signal handler may do: the batch sees the flag before its next rename, and the
// event loop sees the byte once the handler in progress has returned.
void onEndSignal(int) {
  const int saved = errno;
  quorbix::requestStop();
  const char byte = 1;
  (void)!::write(wakeFd[1], &byte, 1);
  errno = saved;
}

void onEndSignalWhileFailing(int) { ::_exit(kExitFailed); }

void handleEndSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kEndSignals) ::sigaction(sig, &action, nullptr);
}

// Closing the window unloads it as EXIT does. The program then ends right here, inside the
// event loop that took the request: when that is a message box's or a file dialog's, returning
// would take up the command that opened it again, which would write working files that were
// just deleted, or show another box. Nothing is left to tidy: every file the program keeps
// has been written and closed by the command that wrote it, and the system drops the lock
// on the working files' home.
[[noreturn]] void endProgram(QWidget* window) {
  if (window != nullptr) window->close();
  std::fflush(nullptr);
  std::_Exit(kExitOk);
}

}  // namespace

void catchEndSignals() {
  if (wakeFd[0] >= 0) return;
  if (::pipe2(wakeFd, O_CLOEXEC | O_NONBLOCK) != 0) return;
  handleEndSignals(onEndSignal);
}

void closeOnEndSignals(QWidget* window) {
  catchEndSignals();
  if (wakeFd[0] < 0) return;
  auto* notifier = new QSocketNotifier(wakeFd[0], QSocketNotifier::Read, window);
  notifier->setEnabled(holds == 0);
  listener = notifier;
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    // A request taken while the failure's message is shown came before it, and it ends the
    // program as the failure would.
    if (failing) std::_Exit(kExitFailed);
    endProgram(target);
  });
}

void failOnEndSignals() {
  failing = true;
  handleEndSignals(onEndSignalWhileFailing);
}

// A request that came meanwhile is still in the pipe: the listener takes it once it listens.
EndSignalsHeld::EndSignalsHeld() {
  if (holds++ == 0 && listener) listener->setEnabled(false);
}

EndSignalsHeld::~EndSignalsHeld() {
  if (--holds == 0 && listener) listener->setEnabled(true);
}

}  // namespace quorbix::ui
