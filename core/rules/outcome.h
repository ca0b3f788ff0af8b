// SPDX-License-Identifier: GPL-3.0-or-later
// What became, or will become, of one entry of a batch: a type that names every way a rename
// can fail, and the one function that words it. The confirmation window's marks and the
// failure window both word outcomes through it, so the reason shown before OK is the reason
// shown after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorbix {

enum class Failure : std::uint8_t {
  kNone,
  // The program's own checks, made before the system is asked.
  kNotAPair,         // the line holds no " > "
  kNameNotAllowed,   // the new name would not come back whole from a line
  kRenamedInBatch,   // an earlier entry gave the old name to another file
  kNotPlain,         // a name that is empty, ".", "..", or holds "/" or NUL (EINVAL)
  kTooLongAnywhere,  // a name longer than any drive takes (ENAMETOOLONG)
  // What the system answers, or will answer; the errno goes with it.
  kTaken,             // EEXIST: a file of the new name was there before the batch
  kTakenInBatch,      // EEXIST: an earlier entry gave the new name to another file
  kTakenInOtherCase,  // EEXIST: taken under a spelling that differs beyond ASCII letter case
  kGone,              // ENOENT: the old file is not there
  kNoPermission,      // EACCES
  kNotPermitted,      // EPERM, for no reason the program can tell
  kSticky,            // EPERM: someone else's file in a sticky directory
  kImmutable,         // EPERM: the file or its directory is immutable or append-only
  kReadOnly,          // EROFS
  kTooLong,           // ENAMETOOLONG: over the bytes the file system takes
  kTooLongUtf16,      // over the UTF-16 units of FAT, exFAT or NTFS
  kNameRefused,       // a name the file system cannot store (EINVAL, EILSEQ, fusefat's EPERM)
  kCaseNotKept,       // a case-only rename reported done that kept the old spelling
  kSystem,            // any other errno
  // Not tried at all.
  kStopped,  // the user stopped the batch before this entry's turn came
};

struct Outcome {
  Failure failure = Failure::kNone;
  // The errno the rename got or will get; 0 for the program's own checks and for kNone.
  int err = 0;
  // For kTakenInBatch and kTakenInOtherCase: the entry (its line index in the batch) that gave
  // the new name; -1 when the name was taken before the batch.
  int earlierEntry = -1;

  explicit operator bool() const { return failure != Failure::kNone; }
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// What the rename primitive answers, beside 0 and the errnos, for a case-only rename that the
// file system reported done while the directory does not hold the new name as spelled.
inline constexpr int kCaseNotKept = -5;

// The outcome of a rename that the system answered with `err` (0 for success), where the
// program knows nothing finer about it.
Outcome outcomeOfErrno(int err);

// Why the rename of `line` fails with `outcome`, in plain words; empty for no failure.
std::string failureReason(std::string_view line, const Outcome& outcome);

}  // namespace quorbix
