// SPDX-License-Identifier: GPL-3.0-or-later
// Which of Qt's platforms the window opens on, chosen before Qt starts, as the desktops that
// Qt's own programs run on expect: a Wayland compositor whose socket takes connections first,
// then an X server that lets this user connect; QT_QPA_PLATFORM, where set, as it says. Qt left
// to itself takes Wayland only where XDG_SESSION_TYPE says so, and a compositor started by hand,
// a kiosk or a session started from a text console does not say so.
#pragma once

#include <string>

namespace quorbix::ui {

// The environment that decides where the window opens; null is unset.
struct DisplayEnv {
  const char* qtPlatform = nullptr;  // QT_QPA_PLATFORM
  const char* display = nullptr;     // DISPLAY
  const char* wayland = nullptr;     // WAYLAND_DISPLAY
  const char* runtimeDir = nullptr;  // XDG_RUNTIME_DIR
};
DisplayEnv displayEnv();

struct PlatformChoice {
  // What Qt is to start on (its -platform argument): the platforms whose display answered,
  // Wayland before X, separated by ";" so that Qt falls back to the next one where the first
  // cannot start. Empty when QT_QPA_PLATFORM chooses, or when there is a problem.
  std::string platform;
  // The one line saying why there is no display to open the window on, naming DISPLAY and
  // WAYLAND_DISPLAY; empty when one can be used (or none is needed, as for
  // QT_QPA_PLATFORM=offscreen).
  std::string problem;
};
// Connects to the displays the environment names, as Qt's platforms would.
PlatformChoice choosePlatform(const DisplayEnv& env);

}  // namespace quorbix::ui
