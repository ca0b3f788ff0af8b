// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerror.h"

#include <cstring>

namespace quorbix {

namespace {
std::string describe(const std::string& operation, const std::string& path,
                     const std::string& reason) {
  // With "open", "a.txt" and "denied" this gives "open failed: a.txt: denied".
  return operation + " failed: " + path + ": " + reason;
}
}  // namespace

// Copies the text at once, since a later strerror call may overwrite its buffer.
FileError::FileError(std::string operation, std::string path, int errnum)
    : FileError(std::move(operation), std::move(path), std::string(std::strerror(errnum))) {}

// The base is initialised first, so describe() reads the three strings before the members move
// them away.
FileError::FileError(std::string operation, std::string path, std::string reason)
    : std::runtime_error(describe(operation, path, reason)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

}  // namespace quorbix
