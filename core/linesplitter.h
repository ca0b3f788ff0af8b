// The working files' line form on reading: a line ends at a CR, an LF right after it belongs
// to the line end, and a last line without a line end is still a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// Splits a stream fed in chunks of any size, so a CR at the end of one chunk and its LF at
// the start of the next make one line end.
class LineSplitter {
 public:
  // Appends to `out` the lines completed by `chunk`.
  void feed(std::string_view chunk, std::vector<std::string>& out);
  // At the end of the input: the unterminated last line, if any, goes to `out`.
  void finish(std::vector<std::string>& out);

 private:
  std::string partial_;
  bool hasPartial_ = false;
  bool skipLf_ = false;
};

std::vector<std::string> splitLines(std::string_view bytes);

}  // namespace quorbix
