// SPDX-License-Identifier: GPL-3.0-or-later
// Failures foreseen before OK is pressed, and the plain words that say why a rename fails.
// A snapshot of the batch directory is taken once; the batch is then replayed against it in
// the order the batch is carried out in, with the rules of the rename execution, so that a chain, a
// swap or a doubled new name comes out as the renames themselves will.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// Failures that come before any rename is tried. Every other failure code is the errno that
// the rename gets; 0 is no failure.
inline constexpr int kNotAPair = -1;        // the line holds no " > "
inline constexpr int kNameNotAllowed = -2;  // the new name would not come back whole from a line
inline constexpr int kRenamedInBatch = -3;  // the old name was given by an earlier entry
// The last line of an undo file that had no line end: it may be cut off. Only a mark.
inline constexpr int kMaybeCutOff = -4;

// What a batch directory looked like when its batch was listed: plain values only.
struct DirSnapshot {
  // The rename execution could not open the directory: every entry fails with this errno.
  int openErrno = 0;
  // Names in the directory cannot be looked up (no search permission): every rename fails.
  int searchErrno = 0;
  // Entries cannot be made or removed (no write permission, a read-only file system).
  int writeErrno = 0;
  // Names that differ in ASCII letter case only name one file.
  bool ignoresCase = false;
  // The longest name, in bytes, that the file system takes.
  long nameMax = 255;
  // The names come from a listing of the whole directory, directories and links included;
  // false for a directory that can be searched but not read, where only the names that the
  // batch mentions were looked up, one by one.
  bool listed = false;
  std::vector<std::string> names;
};

// The snapshot of `dir`, opened as the rename execution opens it. `lines` (of "renlist") are
// needed only where the directory cannot be listed.
DirSnapshot takeSnapshot(const std::string& dir, std::span<const std::string> lines);
// The snapshot of a directory already open: listed when `dirfd` can be read, otherwise made
// by looking up each name of `lines` (an O_PATH descriptor of a directory that can be
// searched but not read).
DirSnapshot snapshotOf(int dirfd, std::span<const std::string> lines);

struct Foreseen {
  int code = 0;  // 0, kNotAPair, kNameNotAllowed or an errno
  // For EEXIST: the entry (its line index in "renlist") that gave the new name to another
  // file earlier in the batch; -1 when the name was taken before the batch.
  int earlierEntry = -1;

  friend bool operator==(const Foreseen&, const Foreseen&) = default;
};

// The outcome of each line of "renlist", in file order, if OK were pressed now.
std::vector<Foreseen> foresee(std::span<const std::string> lines, const DirSnapshot& dir);

// Why the rename of `line` fails with `code`, in plain words; empty for 0. `byEarlierEntry`:
// an EEXIST whose name was given by an earlier entry of the same batch.
std::string failureReason(std::string_view line, int code, bool byEarlierEntry = false);

}  // namespace quorbix
