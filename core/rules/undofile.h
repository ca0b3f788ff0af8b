// SPDX-License-Identifier: GPL-3.0-or-later
// An undo file as Undo Previous reads it: its bytes taken apart into lines, and refused when
// no batch could have written them. A batch has at most 32767 files and its directory at most
// 4096 bytes (PATH_MAX). Its names are longest not on the Linux file systems, which take
// 255 bytes (NAME_MAX), but on FAT, exFAT and NTFS, which count a name in UTF-16 units, 255
// of them: a unit is up to three bytes of UTF-8, and a character of four bytes takes two units,
// so a name there is up to 765 bytes, and an undo line of two such names over 1500. Every undo
// file the program writes, saved or in the history, stays within the largest size and the
// longest lines that follow; a file beyond them is the wrong file, and is refused before a line
// of it is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

inline constexpr std::size_t kUndoMostEntries = 32767;
// The most UTF-16 units of a name, and the most bytes of UTF-8 one of them takes.
inline constexpr std::size_t kUndoMostNameUnits = 255;
inline constexpr std::size_t kUndoMostUnitBytes = 3;
inline constexpr std::size_t kUndoMostNameBytes = kUndoMostNameUnits * kUndoMostUnitBytes;
// The first line: the batch directory.
inline constexpr std::size_t kUndoMostDirLineBytes = 4096;
// Every other line: a new name, " > " and an old name.
inline constexpr std::size_t kUndoMostEntryLineBytes = 2 * kUndoMostNameBytes + 3;
// A UTF-8 byte-order mark, which an editor may put before the first line.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The largest undo file of a batch, CR LF after every line, with a byte-order mark before it.
inline constexpr std::size_t kUndoMostFileBytes = kByteOrderMark.size() + kUndoMostDirLineBytes +
                                                  2 +
                                                  kUndoMostEntries * (kUndoMostEntryLineBytes + 2);

struct UndoFile {
  // The directory line first, then one line per rename; empty when `problem` is set.
  std::vector<std::string> lines;
  // The last line has no line end: the file may have been cut off in it.
  bool unended = false;
  // Why the bytes are no undo file, a sentence for the user; empty when they are one. Whether
  // the directory line names a directory is for the caller to find out.
  std::string problem;
};

// The undo file that `bytes` hold, in the working files' line form (linereader.h), a
// byte-order mark before the first line passed over.
UndoFile parseUndoFile(std::string_view bytes);

}  // namespace quorbix
