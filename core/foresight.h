// SPDX-License-Identifier: GPL-3.0-or-later
// Failures foreseen before OK is pressed, and the plain words that say why a rename fails.
// A snapshot of the batch directory is taken once; the batch is then replayed against it in
// the order the batch is carried out in, with the rules of the rename execution, so that a chain, a
// swap or a doubled new name comes out as the renames themselves will.
#pragma once

#include <cerrno>
#include <cstdint>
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
// A case-only rename that the file system reported done, while the directory does not hold
// the new name as spelled: the file keeps its old name.
inline constexpr int kCaseNotKept = -5;

// What a batch directory looked like when its batch was listed: plain values only.
struct DirSnapshot {
  // The rename execution could not open the directory: every entry fails with this errno.
  int openErrno = 0;
  // Names in the directory cannot be looked up (no search permission): every rename fails.
  int searchErrno = 0;
  // Entries cannot be made or removed (no write permission, a read-only file system).
  int writeErrno = 0;
  // Names that differ in letter case only name one file.
  bool ignoresCase = false;
  // How such a directory compares letters: every code point by its simple upper-case
  // mapping (a case-folding ext4, f2fs or tmpfs); only those of the Basic Multilingual Plane,
  // as the upcase table of NTFS and exFAT has one entry per UTF-16 unit; or ASCII letters
  // alone, as on FAT (the kernel's vfat compares UTF-8 names with the ASCII table of its utf8
  // character set, and fusefat takes no name that is not ASCII).
  enum class CaseFold : std::uint8_t { kUnicode, kBmp, kAscii };
  CaseFold caseFold = CaseFold::kUnicode;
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

struct Foreseen {
  // Why a failure whose errno says less comes: the errno the rename gets stays in `code`.
  enum class Why : std::uint8_t {
    kPlain,        // as the errno says
    kSticky,       // EPERM: a file of someone else's in a sticky directory
    kImmutable,    // EPERM: the file or its directory is immutable or append-only
    kUtf16Length,  // over the UTF-16 units of FAT, exFAT or NTFS
    kOtherCase,    // EEXIST: taken in a letter case that differs beyond ASCII
    kNameRefused,  // a name the file system cannot store (fusefat: not ASCII)
  };

  int code = 0;  // 0, kNotAPair, kNameNotAllowed or an errno
  // For EEXIST: the entry (its line index in "renlist") that gave the new name to another
  // file earlier in the batch; -1 when the name was taken before the batch.
  int earlierEntry = -1;
  Why why = Why::kPlain;

  friend bool operator==(const Foreseen&, const Foreseen&) = default;
};

// The outcome of each line of "renlist", in file order, if OK were pressed now.
std::vector<Foreseen> foresee(std::span<const std::string> lines, const DirSnapshot& dir);

// Why the rename of `line` fails with `code`, in plain words; empty for 0. `byEarlierEntry`:
// an EEXIST whose name was given by an earlier entry of the same batch; `why`: the finer
// reason that the replay found.
std::string failureReason(std::string_view line, int code, bool byEarlierEntry = false,
                          Foreseen::Why why = Foreseen::Why::kPlain);

}  // namespace quorbix
