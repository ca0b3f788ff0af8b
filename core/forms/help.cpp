// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/help.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

// Pairs a viewer with a readme, starts them detached and, if that fails, reports the command and
// where the file lies. The local copy is looked for once, and that answer goes to both helpers, so
// the message describes the file the viewer was given. The PATH search decides only which viewer
// is named.
std::vector<std::string> helpCommand(bool notepadOnPath, bool localReadmeExists,
                                     const std::string& installedReadme) {
  std::string viewer(notepadOnPath ? text::kViewerNotepad : text::kViewerDesktop);
  // With neither copy found the viewer still gets "readme.txt", and says itself that the
  // file is missing.
  std::string file =
      localReadmeExists || installedReadme.empty() ? std::string(text::kReadme) : installedReadme;
  return {viewer, file};
}

bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    auto colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // An empty entry, as in "/usr/bin::/bin", means the current directory; left empty, it would
    // make the candidate "/program", in the root.
    if (dir.empty()) dir = ".";
    std::string candidate(dir);
    candidate += '/';
    candidate += program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    // Tested after the lookup, because the last entry has no colon behind it and must still be
    // tried.
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

std::string helpFileLocation(const std::string& shown, bool localReadmeExists,
                             const std::string& currentDir) {
  if (shown.starts_with('/')) return shown;
  // A relative name with no local copy points at nothing, so the caller gets an empty string and
  // words its message accordingly.
  if (!localReadmeExists) return {};
  // "/" gives "/readme.txt" without a doubled slash; an empty directory leaves the name relative.
  return currentDir.empty() || currentDir.ends_with('/') ? currentDir + shown
                                                         : currentDir + "/" + shown;
}

void ReadMe::open() {
  const bool local = files_.exists(text::kReadme);
  std::vector<std::string> command = helpCommand(onPath(text::kViewerNotepad), local, installed_);
  if (!dialogs_.startDetached(command)) {
    // Without a viewer the user can still read the file with any editor, given where it is.
    const std::string file = helpFileLocation(command[1], local, state_.homepath);
    const std::string prompt =
        file.empty() ? joined({text::kHelpFailed, command[0], text::kHelpCommandGap, command[1],
                               text::kCr, text::kHelpFileNotFound})
                     : joined({text::kHelpFailed, command[0], text::kHelpCommandGap, command[1],
                               text::kCr, text::kHelpFileIs, file, text::kHelpFileIsEnd});
    dialogs_.messageBox(prompt, text::kTitleProgram, Buttons::Ok);
  }
}

}  // namespace quorbix
