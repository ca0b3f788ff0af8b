// SPDX-License-Identifier: GPL-3.0-or-later
#include "help.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "context.h"
#include "texts.h"

namespace quorbix {

// Opens the ReadMe text in an external viewer. runHelp does the probing, asking onPath for the
// viewer and the file operations for a local copy, and passes the answers to helpCommand, which
// only chooses. The two-part command, program then file, goes to the dialogs to be started, and
// both parts reappear in the message if that fails.
std::vector<std::string> helpCommand(bool notepadOnPath, bool localReadmeExists,
                                     const std::string& installedReadme) {
  std::string viewer = notepadOnPath ? "notepad" : "xdg-open";
  // With neither copy found the viewer still gets "readme.txt", and says itself that the
  // file is missing.
  std::string file =
      localReadmeExists || installedReadme.empty() ? std::string(text::kReadme) : installedReadme;
  return {viewer, file};
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    auto colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // An empty PATH entry means the current directory: "/usr/bin::/bin" is tried as "/usr/bin",
    // "." and "/bin".
    if (dir.empty()) dir = ".";
    std::string candidate(dir);
    candidate += '/';
    candidate += program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    // The last entry has no colon after it, so it is tested before the loop ends.
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

void runHelp(Context& context) {
  std::vector<std::string> command = helpCommand(
      onPath("notepad"), context.files.exists(std::string(text::kReadme)), context.installedReadme);
  if (!context.dialogs.startDetached(command)) {
    context.dialogs.messageBox(std::string(text::kHelpFailed) + command[0] + " " + command[1],
                               std::string(text::kTitleProgram), Buttons::Ok);
  }
}

}  // namespace quorbix
