// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share besides the recording fakes: checks that stop the process, the
// batch checks after OK, and a scratch tree that every target reuses for the whole process: a
// start-up directory (the working files' home), a batch directory and a sibling directory that no
// batch may touch.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fakes.h"
#include "session.h"
#include "testfiles.h"

namespace quorbix::fuzz {

// Stops the process with a message: libFuzzer records the input as a crash.
[[noreturn]] void fail(const std::string& what);
inline void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

// The recording fakes of the three windows and the dialogs, sharing one log.
using test::FakeWindows;

// What one directory holds, for comparing before and after a batch: each entry by name, a
// file by its bytes, a symbolic link by its target, a directory by its inode number (so a
// renamed directory is still known).
struct Entry {
  char type;  // 'f' file, 'l' link, 'd' directory, '?' other
  std::string content;
  bool operator==(const Entry&) const = default;
  auto operator<=>(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;
Snapshot snapshot(const std::string& dir);
// Every directory under `root` (itself included), by inode number, and what it holds.
using Tree = std::map<unsigned long, Snapshot>;
Tree snapshotTree(const std::string& root);
unsigned long inodeOf(const std::string& path);
// The entries of a snapshot without their names, sorted.
std::vector<Entry> contents(const Snapshot& s);

// Replays the journal of a batch on the directory as it was before: each line "new > old"
// renames old to new. Returns an empty text when every line names a rename that was
// possible at its point and the result is `after`; else what went wrong.
std::string replayJournal(Snapshot before, const std::vector<std::string>& journal,
                          const Snapshot& after);

// Checks that every "renlist" line either failed (and is among `failures`) or succeeded (and
// is the undo line of `journal` read back), each exactly once.
void checkAccounting(const std::vector<std::string>& renlist,
                     const std::vector<std::string>& failures,
                     const std::vector<std::string>& journal);

using test::readFile;
using test::splitLines;
// Writes a whole file; a file that does not read back as written stops the target.
void writeFile(const std::string& path, const std::string& bytes);

// The scratch tree, a temporary directory: <root>/home (made the current directory),
// <root>/batch with a few files, a subdirectory and a link, and <root>/outside, which the link
// leads into. Removed when the process exits; left for a look when it stops on a broken
// invariant.
class Scratch {
 public:
  Scratch();
  // Empties the tree and lays it out again with the fixed files; returns to home.
  void reset();

 private:
  test::TempDir tree_;

 public:
  const std::string root, home, batch, outside;
};

Scratch& scratch();

// Presses OK in the loaded confirmation window of a session in the scratch tree's home and
// checks the batch: nothing in the scratch tree changed but the directory `target`, whose
// renames are exactly those its journal records; every "renlist" line is in the journal or
// among the failures; no message was shown. Returns the journal's lines.
std::vector<std::string> okAndCheck(test::Session& session, const std::string& target);

}  // namespace quorbix::fuzz
