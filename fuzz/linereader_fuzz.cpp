// The working-file line reader: LineSplitter fed in chunks of any size, and PosixLineReader
// over a real file, must both give the lines that splitLines gives for the whole input, and
// those must be the lines of the line form read byte by byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "headless.h"
#include "linesplitter.h"
#include "posixfileops.h"

using namespace quorbix;
using quorbix::fuzz::check;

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

// The reader takes the file in blocks of this size: the fuzzed bytes can be placed right
// around the first block boundary, where a CR and its LF can fall into different blocks.
constexpr std::size_t kReaderBlock = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  std::vector<std::size_t> cuts;
  for (int i = 0, n = in.ConsumeIntegralInRange(0, 16); i < n; ++i) {
    cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  }
  std::string bytes = in.ConsumeRemainingBytesAsString();

  const std::vector<std::string> whole = splitLines(bytes);
  check(whole == reference(bytes), "splitLines differs from the line form");

  // Chunked feeding: the chunk sizes come from the input, the last chunk takes the rest.
  LineSplitter splitter;
  std::vector<std::string> chunked;
  std::string_view rest(bytes);
  for (std::size_t cut : cuts) {
    std::size_t n = std::min(cut, rest.size());
    splitter.feed(rest.substr(0, n), chunked);
    rest.remove_prefix(n);
  }
  splitter.feed(rest, chunked);
  splitter.finish(chunked);
  check(chunked == whole, "chunked LineSplitter differs from splitLines");

  // The real reader over a file; in one mode the bytes are padded to straddle a block end.
  std::string file = bytes;
  if (mode & 1) {
    std::size_t before = kReaderBlock - std::min<std::size_t>(mode >> 1, kReaderBlock);
    file.insert(0, before, 'x');
  }
  auto& scratch = fuzz::scratch();
  const std::string path = scratch.home + "/lines";
  fuzz::writeFile(path, file);
  PosixFileOps ops;
  auto reader = ops.openRead(path);
  std::vector<std::string> read;
  std::string line;
  while (reader->next(line)) read.push_back(line);
  check(read == splitLines(file), "PosixLineReader differs from splitLines");
  check(!reader->next(line), "PosixLineReader gives a line after its end");
  return 0;
}
