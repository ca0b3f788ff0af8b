// SPDX-License-Identifier: GPL-3.0-or-later
#include "endsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>

#include "stop.h"

namespace quorbix::ui {

namespace {

int wakeFd[2] = {-1, -1};

// Only what a signal handler may do: the batch sees the flag before its next rename, and the
// event loop sees the byte once the handler in progress has returned.
void onEndSignal(int) {
  const int saved = errno;
  quorbix::requestStop();
  const char byte = 1;
  (void)!::write(wakeFd[1], &byte, 1);
  errno = saved;
}

}  // namespace

void closeOnEndSignals(QWidget* window) {
  if (wakeFd[0] < 0 && ::pipe2(wakeFd, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wakeFd[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char bytes[16];
    while (::read(wakeFd[0], bytes, sizeof bytes) > 0) {
    }
    if (target) target->close();
  });
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &action, nullptr);
}

}  // namespace quorbix::ui
