// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: quorbix [DIRECTORY], --help, --version. Read before any window
// exists, so that --help, --version and a wrong argument need no display.
#pragma once

#include <QStringList>
#include <string>

namespace quorbix::ui {

struct CommandLine {
  bool run = false;      // false: print `output` (stdout) or `error` (stderr) and exit
  int status = 0;        // the exit status when not run: 0, or 2 for a wrong command line
  std::string output;    // --help or --version text
  std::string error;     // one line naming the argument and the reason
  std::string listsDir;  // where the lists start: DIRECTORY, else the current directory
};

// `args` as the program got them, the program's name first; `cwd` the current directory.
CommandLine parseCommandLine(const QStringList& args, const std::string& cwd);

}  // namespace quorbix::ui
