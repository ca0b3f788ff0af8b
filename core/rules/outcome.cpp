// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/outcome.h"

#include <cerrno>
#include <cstring>

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

// Sorts the answer of a rename into a Failure and words that Failure for the user.
// outcomeOfErrno() keeps the errno beside the kind, and failureReason() needs it only for kSystem,
// where the system's own text is added. Finer kinds such as kSticky or kTakenInBatch do not come
// from outcomeOfErrno(), so a caller that knows more has to set them itself. Neither function
// keeps state.
Outcome outcomeOfErrno(int err) {
  switch (err) {
    case 0:
      return {};
    case kCaseNotKept:
      // `err` stays 0 here, because this negative code is the program's own and no errno.
      return {Failure::kCaseNotKept};
    case EEXIST:
      return {Failure::kTaken, err};
    case ENOENT:
      return {Failure::kGone, err};
    case EACCES:
      return {Failure::kNoPermission, err};
    case EPERM:
      return {Failure::kNotPermitted, err};
    case EROFS:
      return {Failure::kReadOnly, err};
    case ENAMETOOLONG:
      return {Failure::kTooLong, err};
    case EINVAL:
    case EILSEQ:
      return {Failure::kNameRefused, err};
    default:
      return {Failure::kSystem, err};
  }
}

std::string failureReason(std::string_view line, const Outcome& outcome) {
  // The names are views of `line`, copied into the returned text by joined(). A line without a
  // separator leaves both empty, so a reason that quotes a name then has a gap there.
  auto pair = splitline(line);
  const std::string_view oldName = pair ? pair->oldName : std::string_view();
  const std::string_view newName = pair ? pair->newName : std::string_view();
  // Each Failure has its case and there is no default, so a compiler that checks enum switches can
  // point out a new one without a text.
  switch (outcome.failure) {
    case Failure::kNone:
      return {};
    case Failure::kNotAPair:
      return std::string(text::kReasonNotAPair);
    case Failure::kNameNotAllowed:
      return std::string(text::kReasonNotAllowed);
    case Failure::kRenamedInBatch:
      return joined({oldName, text::kReasonRenamedInBatch});
    case Failure::kNotPlain:
    case Failure::kNameRefused:
      return std::string(text::kReasonRefused);
    case Failure::kTaken:
      // For "a.txt > b.txt" this reads "A file named b.txt already exists."
      return joined({text::kReasonExists, newName, text::kReasonExistsEnd});
    case Failure::kTakenInBatch:
      return joined({newName, text::kReasonEarlierEntry});
    case Failure::kTakenInOtherCase:
      return joined({text::kReasonExists, newName, text::kReasonExistsOtherCaseEnd});
    case Failure::kGone:
      return joined({oldName, text::kReasonGone});
    case Failure::kNoPermission:
      return std::string(text::kReasonPermission);
    case Failure::kNotPermitted:
      return std::string(text::kReasonNotPermitted);
    case Failure::kSticky:
      return std::string(text::kReasonSticky);
    case Failure::kImmutable:
      return std::string(text::kReasonImmutable);
    case Failure::kReadOnly:
      return std::string(text::kReasonReadOnly);
    case Failure::kTooLong:
    case Failure::kTooLongAnywhere:
      return std::string(text::kReasonTooLong);
    case Failure::kTooLongUtf16:
      return std::string(text::kReasonTooLongUtf16);
    case Failure::kCaseNotKept:
      return std::string(text::kReasonCaseNotKept);
    case Failure::kStopped:
      return std::string(text::kReasonStopped);
    case Failure::kSystem:
      break;
  }
  // joined() copies the text at once, which matters because a later strerror() call may overwrite
  // it.
  return joined({text::kReasonSystem, std::strerror(outcome.err)});
}

}  // namespace quorbix
