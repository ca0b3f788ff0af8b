// SPDX-License-Identifier: GPL-3.0-or-later
// Failures foreseen before OK is pressed. A snapshot of the batch directory is taken once; the
// batch is then walked against it with the rename execution's own rule step, in the order the
// batch is carried out in, so that a chain, a swap or a doubled new name comes out as the
// renames themselves will.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batchplan.h"
#include "rules/namecase.h"
#include "rules/outcome.h"

namespace quorbix {

// What a batch directory looked like when its batch was listed: plain values only.
struct DirSnapshot {
  // The rename execution could not open the directory: every entry fails with this errno.
  int openErrno = 0;
  // Names in the directory cannot be looked up (no search permission): every rename fails.
  int searchErrno = 0;
  // Entries cannot be made or removed (no write permission, a read-only file system).
  int writeErrno = 0;
  // Names that differ in letter case only name one file, and how far letters fold then.
  bool ignoresCase = false;
  using CaseFold = quorbix::CaseFold;
  CaseFold caseFold = CaseFold::kUnicode;
  NameCase nameCase() const { return {ignoresCase, caseFold}; }
  // Where case is ignored: whether a name looked up in another letter case leads to the same
  // file, as the kernel's drivers answer. FUSE drivers (fusefat, exfat-fuse) number a file
  // anew under each spelling, and then a rename cannot tell the file's own name from another
  // file's once the directory lists the new name exactly: it refuses it as taken.
  bool spellingsShareAFile = true;
  // The longest name, in bytes, that the file system takes; no limit where names are kept in
  // UTF-16 and their bytes are not counted.
  long nameMax = 255;
  // Where names are kept in UTF-16 (FAT, exFAT, NTFS): the most UTF-16 units a name may
  // have; 0 where only bytes count.
  long utf16Max = 0;
  // Whether looking up a name over utf16Max fails with ENAMETOOLONG (NTFS, exFAT). Where it
  // does not (FAT), such a name is just not found, and only the rename refuses it as a new
  // name, with refusedNameErrno.
  bool lookupRefusesLongNames = true;
  // The errno with which the file system itself refuses a new name: ENAMETOOLONG, or EPERM
  // from fusefat.
  int refusedNameErrno = ENAMETOOLONG;
  // Only names of ASCII characters can be made (fusefat): a rename to any other name is
  // refused with refusedNameErrno.
  bool asciiNamesOnly = false;
  // The directory is marked immutable or append-only: none of its entries may be renamed.
  bool dirLocked = false;
  // The directory is sticky and belongs to someone else, and the user is not root: only
  // the user's own files may be renamed in it.
  bool ownFilesOnly = false;
  // Names, as the lines spell them, of files marked immutable or append-only, and where
  // ownFilesOnly, of files that belong to someone else. Only old names are looked at.
  std::vector<std::string> lockedNames;
  std::vector<std::string> othersFiles;
  // The names from a listing of the whole directory, directories and links included; for a
  // directory that can be searched but not read, only the names that the batch mentions,
  // looked up one by one.
  std::vector<std::string> names;
};

// The snapshot of `dir`, opened as the rename execution opens it. `lines` (of "renlist") name
// the files whose marks are read, and the names looked up where the directory cannot be
// listed.
DirSnapshot takeSnapshot(const std::string& dir, std::span<const std::string> lines);
// The snapshot of a directory already open: listed when `dirfd` can be read, otherwise made
// by looking up each name of `lines` (an O_PATH descriptor of a directory that can be
// searched but not read).
DirSnapshot snapshotOf(int dirfd, std::span<const std::string> lines);

// The outcome of each line of "renlist", in file order, if OK were pressed now on a batch of
// `kind`: the batch walked with the rule step in the order it will run, the snapshot answering
// for the system.
std::vector<Outcome> foresee(std::span<const std::string> lines, const DirSnapshot& dir,
                             BatchKind kind = BatchKind::kOrdinary);

}  // namespace quorbix
