// SPDX-License-Identifier: GPL-3.0-or-later
// The one error type of the core: a file operation that failed, with its path and the
// system's reason. It reaches the user as a message that names all three.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorbix {

// `operation` reads as a phrase such as "Writing the working file" or "Reading".
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view operation, std::string path, int errnum);
  FileError(std::string_view operation, std::string path, std::string_view reason);

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string operation_;
  std::string path_;
  std::string reason_;
};

}  // namespace quorbix
