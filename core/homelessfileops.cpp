// SPDX-License-Identifier: GPL-3.0-or-later
#include "homelessfileops.h"

#include "fileerror.h"

namespace quorbix {

// Stands in front of another FileOps and sorts each call by whether its name holds a slash. Names
// with one are forwarded unchanged; a bare name never reaches the wrapped object. Opening,
// creating and reading then throw through refuse, while appendLine, remove and exists answer by
// return value. The wrapped object is held by reference, so it must outlive this one.
HomelessFileOps::HomelessFileOps(FileOps& files, std::string home, int error)
    : files_(files), home_(std::move(home)), error_(error) {}

void HomelessFileOps::refuse(const char* operation, const std::string& name) const {
  throw FileError(operation, home_ + "/" + name, error_);
}

std::unique_ptr<LineReader> HomelessFileOps::openRead(const std::string& name) {
  if (workingFile(name)) refuse("Opening for reading", name);
  return files_.openRead(name);
}

std::unique_ptr<LineWriter> HomelessFileOps::openWrite(const std::string& name) {
  if (workingFile(name)) refuse("Creating", name);
  return files_.openWrite(name);
}

std::unique_ptr<Journal> HomelessFileOps::openJournal(const std::string& name) {
  if (workingFile(name)) refuse("Creating", name);
  return files_.openJournal(name);
}

void HomelessFileOps::writeWholeFile(const std::string& path,
                                     const std::vector<std::string>& lines) {
  if (workingFile(path)) refuse("Creating", path);
  files_.writeWholeFile(path, lines);
}

std::string HomelessFileOps::readChosenFile(const std::string& path, std::size_t limit) {
  if (workingFile(path)) refuse("Opening for reading", path);
  return files_.readChosenFile(path, limit);
}

int HomelessFileOps::appendLine(const std::string& name, std::string_view line) {
  // The stored error number is returned, not thrown, so a caller must look at the result to notice
  // that the line was not written.
  if (workingFile(name)) return error_;
  return files_.appendLine(name, line);
}

bool HomelessFileOps::remove(const std::string& name) {
  // Never a file of the current directory that merely shares a working file's name.
  if (workingFile(name)) return false;
  return files_.remove(name);
}

bool HomelessFileOps::exists(const std::string& name) {
  // A file of this name in the current directory is not reported, in step with openRead, which
  // would refuse it.
  if (workingFile(name)) return false;
  return files_.exists(name);
}

}  // namespace quorbix
