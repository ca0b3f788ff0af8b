// SPDX-License-Identifier: GPL-3.0-or-later
// The working files' line form on reading: a line ends at a CR, an LF right after it belongs
// to the line end, a lone LF ends a line too, and a last line without a line end is still a
// line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileops.h"

namespace quorbix {

// Working files are read and written in chunks of this size: a batch of 32767 names needs
// only a few system calls per file, while a small batch touches no more memory than it fills.
inline constexpr std::size_t kFileChunk = std::size_t{1} << 18;

// The reader of every working file: reads a chunk at a time and hands out each line where it
// lies in the chunk; only a line that runs on into the next chunk is copied.
class PosixLineReader final : public LineReader {
 public:
  // Reads the file open on `fd` and closes it at the end; `shownPath` names it in errors.
  PosixLineReader(int fd, std::string shownPath, std::size_t chunk = kFileChunk);
  // Reads `bytes`, which the caller keeps meanwhile, as the whole of a file.
  explicit PosixLineReader(std::string_view bytes);
  ~PosixLineReader() override;
  PosixLineReader(const PosixLineReader&) = delete;
  PosixLineReader& operator=(const PosixLineReader&) = delete;

  bool nextView(std::string_view& line) override;

 private:
  // Reads the next chunk; false at the end of the file.
  bool fill();

  int fd_ = -1;  // -1: the bytes are all in chunk_ already
  std::string shownPath_;
  std::size_t chunkSize_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::string_view chunk_;  // the bytes read last
  std::size_t pos_ = 0;     // where the next line begins in chunk_
  bool lfDue_ = false;      // chunk_ ended in a CR: an LF first in the next chunk belongs to it
  std::string carry_;       // a line that runs on from one chunk into the next
};

}  // namespace quorbix
