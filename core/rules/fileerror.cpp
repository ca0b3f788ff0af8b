// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/fileerror.h"

#include <cstring>

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

// The new strings copy strerror's text during construction, so a later call may reuse its buffer.
FileError::FileError(std::string_view operation, std::string path, int errnum)
    : FileError(operation, std::move(path), std::string_view(std::strerror(errnum))) {}

// The base class is built first, so the message reads path before path_ moves from it.
FileError::FileError(std::string_view operation, std::string path, std::string_view reason)
    : std::runtime_error(joined({operation, text::kFailed, path, text::kPathReason, reason})),
      operation_(operation),
      path_(std::move(path)),
      reason_(reason) {}

}  // namespace quorbix
