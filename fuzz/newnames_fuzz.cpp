// SPDX-License-Identifier: GPL-3.0-or-later
// New-name generation over fuzzed templates, extensions, digit counts and names: the pure
// rules one by one, then the whole Rename command with a headless main window.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/mainform.h"
#include "forms/shownamesform.h"
#include "headless.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/utf8.h"

using namespace quorbix;
using quorbix::fuzz::check;
using quorbix::test::splitLines;

namespace {

// A single-line field cannot hold a line break; a file name from the file list holds no
// "/", NUL, CR, LF or ">".
std::string fieldText(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(24);
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}

std::string fileName(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(24);
  std::erase_if(s,
                [](char c) { return c == '/' || c == '\0' || c == '\r' || c == '\n' || c == '>'; });
  // The prefix turns the empty text into "f", "." into "f." and ".." into "f..", since none of the
  // three can name a file.
  if (s.empty() || s == "." || s == "..") s = "f" + s;
  return s;
}

// The width is a minimum. For width 2, position 9 must read "09" and position 100 must read "100";
// "0100" fails because a text longer than the width may not start with a zero.
void checkNumberText(int width, long position) {
  std::string n = numberText(width, position);
  if (width == 0) {
    check(n.empty(), "digit count 0 gives a number");
    return;
  }
  check(static_cast<int>(n.size()) >= width, "number text shorter than its width");
  // Must come before std::stol, which would throw on text without a number and accept leading
  // blanks or a sign.
  check(n.find_first_not_of("0123456789") == std::string::npos, "number text not digits");
  check(std::stol(n) == position, "number text does not read back as its position");
  check(n.size() == static_cast<std::size_t>(width) || n[0] != '0', "number text over-padded");
}

}  // namespace

// Values are drawn in a fixed order, so adding, removing or moving a draw changes what every saved
// corpus input means. OK is never pressed here: an accepted input ends at the confirmation window,
// with the names compared in "newname" and "renlist".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static const char* kCombo[] = {"0", "1", "2", "3", "4", ""};
  // The range 0 to 5 is inclusive and must match the six entries of kCombo.
  std::string combo = in.ConsumeBool() ? kCombo[in.ConsumeIntegralInRange(0, 5)] : fieldText(in);
  std::string tmpl = fieldText(in);
  std::string ext = in.ConsumeBool() ? std::string() : fieldText(in);
  const int count = in.ConsumeIntegralInRange(0, 1100);
  std::vector<std::string> pool;
  // At least one name is drawn, which the modulo by pool.size() further down relies on.
  for (int i = 0, n = in.ConsumeIntegralInRange(1, 6); i < n; ++i) pool.push_back(fileName(in));
  const uint32_t unselect = in.ConsumeIntegral<uint32_t>();

  // The pure rules.
  const std::string extPart = extensionPart(ext);
  std::string made;
  for (const std::string& name : pool) {
    // As the lists show it: UTF-8 throughout, and the name itself whenever that is shown.
    const std::string shown = shownName(name);
    // The loop has no step of its own: nextCodePoint moves `at` on.
    for (std::size_t at = 0; at < shown.size();) {
      check(nextCodePoint(shown, at) != kNotUtf8, "a shown name is not UTF-8");
    }
    check(shownAsIs(name) == (shown == name), "shownAsIs does not tell a name shown as it is");
    check(shown.size() >= name.size(), "a shown name lost bytes");
    NameParts parts = splitname(name, extPart);
    // The base has no "." and starts the name, so for "a.b.c" it can reach no further than "a".
    // With an empty extension field a non-empty extension must be ".c", and the ".b" between them
    // is in neither part.
    check(parts.base.find('.') == std::string::npos, "base part holds a \".\"");
    check(name.rfind(parts.base, 0) == 0, "base part is not the start of the name");
    if (!ext.empty()) check(parts.ext.find('.') != std::string::npos, "extension without \".\"");
    if (!ext.empty()) check(parts.ext == extPart, "the extension field is not the extension");
    if (ext.empty() && !parts.ext.empty()) {
      check(name.ends_with(parts.ext) && parts.ext.rfind('.') == 0,
            "the extension is not the old name's from its last \".\"");
    }
    // The rule restated over whole strings: the template's first "*" takes the base part,
    // the first "#" of that gives way to the number (appended where there is none), and the
    // extension comes last.
    const std::string_view number = "1234";
    // With template "x*_#", base "a" and extension ".txt", `named` becomes "xa_#" and the result
    // "xa_1234.txt". The "#" is looked for after the base is put in, so template "*#" with base
    // "p#q" gives "p1234q#".
    nameFromTemplate(tmpl, parts.base, number, parts.ext, made);
    const std::size_t star = tmpl.find('*');
    const std::string named =
        star == std::string::npos
            ? tmpl
            : tmpl.substr(0, star) + std::string(parts.base) + tmpl.substr(star + 1);
    // Without a "#" find returns npos, which is clamped to the length so that the number lands at
    // the end. The second clamp keeps substr from throwing: for "xa" both positions are 2 and the
    // result is "xa1234".
    const std::size_t hash = std::min(named.find('#'), named.size());
    const std::string want = named.substr(0, hash) + std::string(number) +
                             named.substr(std::min(hash + 1, named.size())) +
                             std::string(parts.ext);
    if (made != want) fuzz::fail("new name " + made + " is not " + want);
    // The pool names hold neither "/" nor ">", so only the two fields could bring these into a new
    // name.
    if (fieldAccepted(tmpl, ext) && fieldAccepted(ext, ext)) {
      check(made.find('/') == std::string::npos, "accepted fields make a name with \"/\"");
      check(made.find(text::kSeparator) == std::string::npos, "a new name holds \" > \"");
    }
  }
  const int width = digitProcedure(combo);
  // The fixed positions include both sides of a step in length, such as 9 and 10. A count of 0 is
  // skipped, as numbering starts at 1.
  for (long position : {1L, 9L, 10L, 99L, 100L, 1000L, 32767L, static_cast<long>(count)}) {
    if (position > 0) checkNumberText(width, position);
  }
  // The whole Rename command.
  auto& tree = fuzz::scratch();
  test::Session session({.home = tree.home});
  fuzz::FakeWindows& windows = session.windows;
  MainForm& core = session.core;
  windows.dir = tree.batch;
  std::vector<std::string> picked;
  for (int i = 0; i < count; ++i) {
    // The list cycles through the pool, so names repeat once count exceeds its size.
    windows.files.push_back(pool[i % pool.size()]);
    // A set bit i takes file i out of the selection: 5 leaves out files 0 and 2. Files from 32 on
    // are always selected, and the modulo keeps the shift below 32, beyond which it would be
    // undefined.
    bool on = (unselect >> (i % 32) & 1) == 0 || i >= 32;
    windows.selected.push_back(on);
    if (on) picked.push_back(windows.files.back());
  }
  // The procedure that numbers the batch, after any widening.
  const long selected = static_cast<long>(picked.size());
  bool hasStar = tmpl.find('*') != std::string::npos;
  int finalWidth = width;
  if (width != 0 && selected > 0) {
    if (auto wider = widening(width, hasStar, selected)) {
      check(wider->width > width, "widening does not widen");
      check(!widening(wider->width, hasStar, selected), "widening needs a second step");
      finalWidth = wider->width;
    }
    if (!hasStar && finalWidth < 4) {
      // The last number is the longest, and none is shorter than the width, so testing the last
      // one covers the batch: at width 2, 99 selected files pass and 100 would not.
      check(static_cast<int>(numberText(finalWidth, selected).size()) == finalWidth,
            "numbers of one batch without \"*\" differ in width");
    }
  }

  // Typed after the load, which set the digit count to its start value.
  session.setFields(tmpl, ext, combo);
  const std::string newnamePath = tree.home + "/" + std::string(text::kNewname);
  // A line left from before the command would show up in the checks below, both where "newname"
  // must be empty and where its lines are counted.
  fuzz::writeFile(newnamePath, "stale\r\n");
  session.pressRename();

  const bool accepted = fieldAccepted(tmpl, ext) && fieldAccepted(ext, ext);
  // Tested before the digit count, so an input that is refused on both grounds is held to this
  // outcome.
  if (picked.empty() || !accepted) {
    check(!windows.boxes.empty() && windows.boxes.back().title == text::kTitleOops,
          "a refused Rename is not reported");
    check(!core.forms().shownamesLoaded(), "a refused Rename opens the confirmation window");
    return 0;
  }
  const std::vector<std::string> newnames = splitLines(fuzz::readFile(newnamePath));
  // With neither number nor base part, files with the same extension would all get one name.
  if (width == 0 && !hasStar) {
    check(windows.boxes.size() == 1 && windows.boxes.back().prompt == text::kOptionZero,
          "digit count 0 without \"*\" is not refused");
    check(newnames.empty(), "digit count 0 without \"*\" leaves \"newname\" with lines");
    check(!core.forms().shownamesLoaded(), "digit count 0 without \"*\" opens the confirmation");
    return 0;
  }
  check(core.forms().shownamesLoaded(), "an accepted Rename stops");
  check(core.state().selected == static_cast<int>(picked.size()), "selected is not the count");
  check(newnames.size() == picked.size(), "\"newname\" does not hold one line per file");
  const std::vector<std::string> renlist =
      splitLines(fuzz::readFile(tree.home + "/" + std::string(text::kRenlist)));
  check(renlist.size() == picked.size(), "\"renlist\" does not hold one line per file");
  for (std::size_t i = 0; i < picked.size(); ++i) {
    NameParts parts = splitname(picked[i], extPart);
    // Numbers follow the place among the selected files, not in the list: if file 0 is left out,
    // file 1 gets number 1. The width is the widened one, as a batch has a single width.
    nameFromTemplate(tmpl, parts.base, numberText(finalWidth, static_cast<long>(i + 1)), parts.ext,
                     made);
    if (newnames[i] != made) fuzz::fail("new name " + newnames[i] + " is not " + made);
    check(newnames[i].find('/') == std::string::npos, "a new name holds \"/\"");
    auto pair = splitline(renlist[i]);
    check(pair && pair->oldName == picked[i] && pair->newName == newnames[i],
          "\"renlist\" line does not pair old and new name: " + renlist[i]);
  }
  check(core.forms().shownamesLoaded() && windows.shownamesShown, "no confirmation window");
  check(windows.shownames->entries.size() == picked.size(), "confirmation list count");
  // The confirmation window is still loaded here, so the main form is unloaded explicitly before
  // the session goes out of scope.
  core.Form_Unload();
  return 0;
}
