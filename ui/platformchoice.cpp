// SPDX-License-Identifier: GPL-3.0-or-later
#include "platformchoice.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "rules/names.h"
#include "rules/texts_program.h"

namespace quorbix::ui {

namespace {

std::string str(const char* s) { return s != nullptr ? s : ""; }

bool xDisplayOpens(const std::string& display) {
  if (display.empty()) return false;
  // The library Qt's own X plugin connects with, so the answer is Qt's: a server that is
  // not there, or that refuses this user, fails here as it would fail there.
  void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  if (connect == nullptr || hasError == nullptr || disconnect == nullptr) return false;
  void* connection = connect(display.c_str(), nullptr);
  const bool ok = hasError(connection) == 0;
  disconnect(connection);
  return ok;
}

// The Wayland socket as the Wayland client library finds it: WAYLAND_DISPLAY, else
// "wayland-0", in XDG_RUNTIME_DIR unless the name is absolute. A socket file that is left
// behind by a compositor that ended takes no connection, and does not count.
bool waylandReachable(const DisplayEnv& env) {
  std::string name = str(env.wayland);
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  if (!name.starts_with('/')) {
    const std::string runtime = str(env.runtimeDir);
    if (runtime.empty()) return false;
    path = runtime + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

// QT_QPA_PLATFORM's platforms, in its order, without their options.
std::vector<std::string> listedPlatforms(std::string_view list) {
  std::vector<std::string> platforms;
  while (true) {
    const std::size_t semi = list.find(';');
    std::string_view entry = list.substr(0, semi);
    entry = entry.substr(0, entry.find(':'));  // a platform's own options follow a ":"
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (!entry.empty()) platforms.emplace_back(entry);
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return platforms;
}

std::string noDisplay(const DisplayEnv& env, bool triedX, bool triedWayland) {
  const std::string display = str(env.display);
  const std::string wayland = str(env.wayland);
  if (display.empty() && wayland.empty()) return joined({text::kNoDisplay, text::kNeitherDisplay});
  std::string x;
  if (display.empty())
    x = text::kXUnset;
  else if (triedX)
    x = joined({text::kXFailed, display, text::kXFailedEnd});
  else
    x = joined({text::kXUnused, display, text::kXUnusedEnd});
  std::string w;
  if (wayland.empty())
    w = text::kWaylandUnset;
  else if (triedWayland)
    w = joined({text::kWaylandFailed, wayland, text::kWaylandFailedEnd});
  else
    w = joined({text::kWaylandUnused, wayland, text::kWaylandUnusedEnd});
  return joined({text::kNoDisplay, x, text::kNoDisplayAnd, w});
}

}  // namespace

DisplayEnv displayEnv() {
  return {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
          std::getenv("XDG_RUNTIME_DIR")};
}

PlatformChoice choosePlatform(const DisplayEnv& env) {
  PlatformChoice choice;
  const std::vector<std::string> listed = listedPlatforms(str(env.qtPlatform));
  if (listed.empty()) {
    // Wayland first: where both answer, the session is a Wayland one and X its XWayland.
    if (waylandReachable(env)) choice.platform = "wayland";
    if (xDisplayOpens(str(env.display))) {
      choice.platform += choice.platform.empty() ? "xcb" : ";xcb";
    }
    if (choice.platform.empty()) choice.problem = noDisplay(env, true, true);
    return choice;
  }

  // Qt tries the listed platforms in order and starts on the first that works.
  bool triedX = false;
  bool triedWayland = false;
  for (const std::string& platform : listed) {
    if (platform == "xcb") {
      triedX = true;
      if (xDisplayOpens(str(env.display))) return choice;
    } else if (platform.starts_with("wayland")) {
      triedWayland = true;
      if (waylandReachable(env)) return choice;
    } else {
      // offscreen, minimal, vnc, eglfs, linuxfb...: no display server to ask first.
      return choice;
    }
  }
  choice.problem = noDisplay(env, triedX, triedWayland);
  return choice;
}

}  // namespace quorbix::ui
