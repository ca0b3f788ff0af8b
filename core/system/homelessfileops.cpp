// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/homelessfileops.h"

#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

// Sorts calls by name: one without a slash is a working file and meets the stored error_, one with
// a slash goes on to files_ unchanged. Opening, reading and whole-file writing fail by exception
// through refuse, whereas appendLine returns the error number and remove and exists answer false.
// files_ is kept by reference, so the wrapped object must outlive this one.
HomelessFileOps::HomelessFileOps(FileOps& files, std::string home, int error)
    : files_(files), home_(std::move(home)), error_(error) {}

void HomelessFileOps::refuse(std::string_view operation, std::string_view name) const {
  // With home "/h" and name "list", the error names "/h/list".
  throw FileError(operation, joined({home_, "/", name}), error_);
}

std::unique_ptr<LineReader> HomelessFileOps::openRead(std::string_view name) {
  // refuse does not return, so the forwarding below is reached only for names with a slash.
  if (workingFile(name)) refuse(text::kOpOpeningForReading, name);
  return files_.openRead(name);
}

std::unique_ptr<LineWriter> HomelessFileOps::openWrite(std::string_view name) {
  if (workingFile(name)) refuse(text::kOpCreating, name);
  return files_.openWrite(name);
}

std::unique_ptr<Journal> HomelessFileOps::openJournal(std::string_view name) {
  if (workingFile(name)) refuse(text::kOpCreating, name);
  return files_.openJournal(name);
}

void HomelessFileOps::writeWholeFile(const std::string& path,
                                     const std::vector<std::string>& lines) {
  // A path without a slash is refused here too.
  if (workingFile(path)) refuse(text::kOpCreating, path);
  files_.writeWholeFile(path, lines);
}

std::string HomelessFileOps::readChosenFile(const std::string& path, std::size_t limit) {
  if (workingFile(path)) refuse(text::kOpOpeningForReading, path);
  return files_.readChosenFile(path, limit);
}

int HomelessFileOps::appendLine(std::string_view name, std::string_view line) {
  if (workingFile(name)) return error_;
  return files_.appendLine(name, line);
}

bool HomelessFileOps::remove(std::string_view name) {
  // Never a file of the current directory that merely shares a working file's name.
  if (workingFile(name)) return false;
  return files_.remove(name);
}

bool HomelessFileOps::exists(std::string_view name) {
  if (workingFile(name)) return false;
  return files_.exists(name);
}

}  // namespace quorbix
