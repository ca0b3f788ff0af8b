#include "linesplitter.h"

namespace quorbix {

// A CR ends a line and an LF right after it belongs to that line end. A lone LF ends a line
// too: the file list never offers a name holding CR or LF, so a line feed is never part of a
// name, and an undo file edited with an ordinary Linux editor still reads line by line.
void LineSplitter::feed(std::string_view chunk, std::vector<std::string>& out) {
  std::size_t i = 0;
  if (skipLf_ && !chunk.empty()) {
    if (chunk[0] == '\n') i = 1;
    skipLf_ = false;
  }
  std::size_t start = i;
  for (; i < chunk.size(); ++i) {
    char c = chunk[i];
    if (c != '\r' && c != '\n') continue;
    partial_.append(chunk.substr(start, i - start));
    out.push_back(std::move(partial_));
    partial_.clear();
    hasPartial_ = false;
    if (c == '\r') {
      if (i + 1 < chunk.size()) {
        if (chunk[i + 1] == '\n') ++i;
      } else {
        skipLf_ = true;
      }
    }
    start = i + 1;
  }
  if (start < chunk.size()) {
    partial_.append(chunk.substr(start));
    hasPartial_ = true;
  }
}

void LineSplitter::finish(std::vector<std::string>& out) {
  if (hasPartial_) out.push_back(std::move(partial_));
  partial_.clear();
  hasPartial_ = false;
  skipLf_ = false;
}

std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineSplitter splitter;
  splitter.feed(bytes, lines);
  splitter.finish(lines);
  return lines;
}

}  // namespace quorbix
