// SPDX-License-Identifier: GPL-3.0-or-later
// The ReadMe command: which viewer to start on which "readme.txt".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs.h"
#include "fileops.h"
#include "mainstate.h"

namespace quorbix {

// The command line for the help viewer: "notepad" where one is on PATH, else "xdg-open";
// on "readme.txt" in the current directory when it exists there, else on the installed copy.
std::vector<std::string> helpCommand(bool notepadOnPath, bool localReadmeExists,
                                     const std::string& installedReadme);

// Whether an executable of this name is found on $PATH.
bool onPath(std::string_view program);

// Where the help file the viewer was given is, as a path the user can open: `shown` itself
// when absolute, the local copy in `currentDir` when there is one; empty when neither copy
// was found.
std::string helpFileLocation(const std::string& shown, bool localReadmeExists,
                             const std::string& currentDir);

// ReadMe of all three windows: starts the viewer; when it cannot be started, says so and where
// the help file is.
class ReadMe {
 public:
  ReadMe(FileOps& files, Dialogs& dialogs, const mainstate& state)
      : files_(files), dialogs_(dialogs), state_(state) {}
  // Where the copy of "readme.txt" installed with the program lies.
  void setInstalledCopy(std::string path) { installed_ = std::move(path); }
  void open();

 private:
  FileOps& files_;
  Dialogs& dialogs_;
  const mainstate& state_;
  std::string installed_;
};

}  // namespace quorbix
