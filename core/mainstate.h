// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's variables, through which the commands pass values to each other.
#pragma once

#include <cstdint>
#include <string>

namespace quorbix {

struct mainstate {
  std::int16_t flag = 0;      // 1 stops the Rename command at its next check
  std::int16_t selected = 0;  // number of files in the current batch
  std::string oldext;         // extension part of the new name being made
  std::string path;           // directory of the batch, ending in "/"
  std::string msg1;           // pieces of the widening message
  std::string msg2;
  std::string msg3;
  std::string number;     // number text of the file being named
  std::string oldname;    // base part of the old name being named
  std::string homepath;   // the program's own working directory: home of the working files
  std::int16_t undo = 0;  // 0 for an ordinary batch, else the answer to the UNDO question
  // The last line of the undo file Undo Previous loaded, when it had no line end and so may
  // be cut off; the confirmation window marks its entry. Empty otherwise.
  std::string unendedLine;
};

}  // namespace quorbix
