// SPDX-License-Identifier: GPL-3.0-or-later
// The ReadMe command: which viewer to start on which "readme.txt".
#pragma once

#include <string>
#include <vector>

namespace quorbix {

// The command line for the help viewer: "notepad" where one is on PATH, else "xdg-open";
// on "readme.txt" in the current directory when it exists there, else on the installed copy.
std::vector<std::string> helpCommand(bool notepadOnPath, bool localReadmeExists,
                                     const std::string& installedReadme);

// Whether an executable of this name is found on $PATH.
bool onPath(const std::string& program);

struct Context;
// ReadMe of all three windows: starts the viewer, and says so when it cannot be started.
void runHelp(Context& context);

}  // namespace quorbix
