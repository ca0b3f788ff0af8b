// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's variables that outlive a command: what one command leaves for the next.
#pragma once

#include <cstdint>
#include <string>

namespace quorbix {

struct mainstate {
  std::int16_t selected = 0;  // number of files in the current batch
  std::string path;           // directory of the last Rename command, ending in "/"
  std::string homepath;       // the program's own working directory: home of the working files
  // The batch in "renlist" undoes an earlier one, so it offers no undo of its own. Set by
  // UNDO whatever the answer, cleared by the Rename command. A confirmation window takes it
  // into its plan when it loads, and keeps what it took.
  bool undo = false;
  // The directory of the batch that "undolist" describes, ending in "/": where the last batch
  // ran, or the directory line of the undo file Undo Previous last loaded. UNDO and Save Undo
  // act here, whatever a Rename command has set `path` to since.
  std::string undoDir;
  // The last line of the undo file Undo Previous loaded, when it had no line end and so may
  // be cut off; the confirmation window marks its entry. Empty otherwise.
  std::string unendedLine;
};

}  // namespace quorbix
