// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/linereader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "rules/fileerror.h"
#include "rules/texts.h"

namespace quorbix {

namespace {

// Looked for with std::find_if, one byte at a time: std::string_view::find_first_of takes
// several times as long, with a library call for every byte.
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

PosixLineReader::PosixLineReader(int fd, std::string shownPath, std::size_t chunk)
    : fd_(fd),
      shownPath_(std::move(shownPath)),
      chunkSize_(std::max<std::size_t>(chunk, 1)),
      buffer_(std::make_unique_for_overwrite<char[]>(chunkSize_)) {}

PosixLineReader::PosixLineReader(std::string_view bytes) : chunk_(bytes) {}

PosixLineReader::~PosixLineReader() {
  if (fd_ >= 0) ::close(fd_);  // read-only: nothing can be lost on close
}

// A CR ends a line and an LF right after it belongs to that line end. A lone LF ends a line
// too: the file list never offers a name holding CR or LF, so a line feed is never part of a
// name, and an undo file edited with an ordinary Linux editor still reads line by line.
bool PosixLineReader::nextView(std::string_view& line) {
  carry_.clear();
  bool begun = false;  // the line began in an earlier chunk and is gathered in carry_
  while (true) {
    if (pos_ == chunk_.size()) {
      if (!fill()) {
        line = carry_;
        return begun;
      }
      continue;
    }
    const std::string_view rest = chunk_.substr(pos_);
    const auto length =
        static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(), isLineEnd) - rest.begin());
    if (length == rest.size()) {
      carry_.append(rest);
      pos_ = chunk_.size();
      begun = true;
      continue;
    }
    line = rest.substr(0, length);
    if (begun) line = carry_.append(line);
    pos_ += length + 1;
    if (rest[length] == '\r') {
      if (pos_ == chunk_.size()) {
        lfDue_ = true;
      } else if (chunk_[pos_] == '\n') {
        ++pos_;
      }
    }
    return true;
  }
}

bool PosixLineReader::fill() {
  if (fd_ < 0) return false;
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.get(), chunkSize_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw FileError(text::kOpReading, shownPath_, errno);
  chunk_ = {buffer_.get(), static_cast<std::size_t>(n)};
  pos_ = 0;
  if (lfDue_ && n > 0) {
    lfDue_ = false;
    if (chunk_[0] == '\n') pos_ = 1;
  }
  return n > 0;
}

}  // namespace quorbix
