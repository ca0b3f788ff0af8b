// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/undofile.h"

#include <algorithm>

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

UndoFile refused(std::string_view problem) {
  UndoFile file;
  file.problem = problem;
  return file;
}

}  // namespace

UndoFile parseUndoFile(std::string_view bytes) {
  if (bytes.size() > kUndoMostFileBytes) return refused(text::kUndoFileTooLarge);
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());

  // The lines are measured where they lie in `bytes`, and copied only once all are known
  // good, so a file refused for one long line or for many lines costs no memory of its own.
  // A line ends as in the working files: at a CR, with an LF right after it, or at a lone LF.
  std::vector<std::string_view> views;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto rest = bytes.substr(pos);
    const std::size_t most = views.empty() ? kUndoMostDirLineBytes : kUndoMostEntryLineBytes;
    // A line end is looked for no further than one byte past the longest line, so a file of
    // one huge line is refused without going through all of it.
    const auto reach = rest.substr(0, most + 1);
    const auto length = static_cast<std::size_t>(
        std::find_if(reach.begin(), reach.end(), isLineEnd) - reach.begin());
    if (length > most) {
      return refused(joined({text::kUndoLineTooLongStart, std::to_string(views.size() + 1),
                             text::kUndoLineTooLongEnd}));
    }
    if (views.size() == kUndoMostEntries + 1) {
      return refused(text::kUndoFileTooManyLines);
    }
    views.push_back(rest.substr(0, length));
    pos += length + 1;
    if (length < rest.size() && rest[length] == '\r' && length + 1 < rest.size() &&
        rest[length + 1] == '\n') {
      ++pos;
    }
  }
  if (views.empty()) return refused(text::kUndoFileEmpty);
  if (views.front().empty()) return refused(text::kUndoFileNoDirLine);

  UndoFile file;
  file.lines.assign(views.begin(), views.end());
  file.unended = !isLineEnd(bytes.back());
  return file;
}

}  // namespace quorbix
