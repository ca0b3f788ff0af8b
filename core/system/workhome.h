// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user directory that holds the working files of one running Quorbix. Each running
// program takes the lowest free number N under $XDG_STATE_HOME/quorbix and holds it by a
// lock on that directory itself, which the system drops when the process ends in any way, so
// two programs never share their working files and a number is never left taken.
#pragma once

#include <string>

namespace quorbix {

// "$XDG_STATE_HOME/quorbix", or "$HOME/.local/state/quorbix" when XDG_STATE_HOME is unset
// or not absolute; `home` is the user's home directory. Nulls are taken as unset.
std::string stateBase(const char* xdgStateHome, const char* home);

// Makes `dir` and any missing directory above it, each with mode 0700; 0 or an errno. A
// file in the way gives ENOTDIR.
[[nodiscard]] int makeDirs(const std::string& dir);

class WorkHome {
 public:
  // Takes the lowest free number under `base`, making the directories (mode 0700) as needed.
  // Never throws: a home that cannot be made or written is reported by ok() and problem().
  static WorkHome claim(const std::string& base);

  WorkHome(WorkHome&& other) noexcept;
  WorkHome& operator=(WorkHome&&) = delete;
  ~WorkHome();

  bool ok() const { return error_ == 0; }
  // Makes the home the current directory; false (and ok() false) when that fails.
  bool enter();
  // The home of the working files, without a trailing "/"; on failure the directory that
  // could not be made or written.
  const std::string& dir() const { return dir_; }
  int error() const { return error_; }
  int number() const { return number_; }
  // The message the user gets at start when the home cannot be used.
  std::string problem() const;

 private:
  WorkHome(std::string dir, int number, int lockFd, int error);
  std::string dir_;
  int number_;
  int lockFd_;  // the home directory, open and locked while it is held; -1 when none is
  int error_;
};

}  // namespace quorbix
