// SPDX-License-Identifier: GPL-3.0-or-later
// The working-file line reader the program uses, over a real file read in chunks of a fuzzed
// size and over the bytes in memory, must give the lines of the line form read byte by byte.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "headless.h"
#include "system/linereader.h"
#include "system/posixfileops.h"

using namespace quorbix;
using quorbix::fuzz::check;
using quorbix::test::splitLines;

namespace {

// The line form, one byte at a time: CR ends a line and swallows an LF right after it, a lone
// LF ends a line too, and a last line without a line end is still a line.
std::vector<std::string> reference(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  if (open) lines.push_back(cur);
  return lines;
}

std::vector<std::string> readAll(LineReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  check(!reader.next(line) && line.empty(), "the reader gives a line after its end");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  // Small chunks put chunk edges everywhere in a short input; the program's own size is
  // met by the bytes placed right before its first edge.
  const std::size_t chunk = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  std::string bytes = in.ConsumeRemainingBytesAsString();

  const std::vector<std::string> want = reference(bytes);
  check(splitLines(bytes) == want, "splitLines differs from the line form");

  auto& scratch = fuzz::scratch();
  const std::string path = scratch.home + "/lines";
  fuzz::writeFile(path, bytes);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  check(fd >= 0, "cannot open the file just written");
  PosixLineReader chunked(fd, path, chunk);
  check(readAll(chunked) == want, "the reader in small chunks differs from the line form");

  // The program's own reader and chunk size; in one mode the bytes are moved to straddle the
  // end of the first chunk, where a CR and its LF can fall into different chunks.
  std::string file = bytes;
  if (mode & 1) {
    std::size_t before = kFileChunk - std::min<std::size_t>(mode >> 1, kFileChunk);
    file.insert(0, before, 'x');
  }
  fuzz::writeFile(path, file);
  PosixFileOps ops;
  auto reader = ops.openRead(path);
  check(readAll(*reader) == reference(file), "PosixFileOps::openRead differs from the line form");
  return 0;
}
