// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchrun.h"

#include <cstring>
#include <utility>

#include "fakes.h"
#include "session.h"

namespace quorbix {

void PrintTo(const Foreseen& f, std::ostream* os) {
  *os << "{" << f.code;
  if (f.code > 0) *os << " " << std::strerror(f.code);
  if (f.earlierEntry >= 0) *os << ", by entry " << f.earlierEntry;
  if (f.why != Foreseen::Why::kPlain) *os << ", why " << static_cast<int>(f.why);
  *os << "}";
}

namespace test {

BatchRun foreseeThenOk(const std::string& dir, const std::vector<std::string>& lines) {
  BatchRun run;
  run.foreseen = foresee(lines, takeSnapshot(dir, lines));
  RecordingFileOps files;
  Session session({.files = &files, .home = files.currentDir()});
  session.setBatchDir(dir);
  session.pressOk();
  run.renameResults = std::move(files.renameResults);
  return run;
}

}  // namespace test
}  // namespace quorbix
