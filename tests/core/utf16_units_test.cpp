// SPDX-License-Identifier: GPL-3.0-or-later
// How many UTF-16 units a new name takes where the file system keeps names in UTF-16
// (255 at most, the bytes not counted): each letter at the edges of the UTF-8 sequence
// lengths, and each malformed sequence, one unit a byte.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foresight.h"

namespace quorbix {
namespace {

constexpr Foreseen kOverTheUnits{ENAMETOOLONG, -1, Foreseen::Why::kUtf16Length};

TEST(Utf16Units, EachLetterAsTheFileSystemCountsIt) {
  const struct {
    const char* name;
    std::string letter;
    std::size_t units;
  } rows[] = {
      {"U+007F", "\x7F", 1},
      {"U+0080, the first of two bytes", "\xC2\x80", 1},
      {"U+07FF, the last of two bytes", "\xDF\xBF", 1},
      {"U+0800, the first of three bytes", "\xE0\xA0\x80", 1},
      {"U+0905, Devanagari", "\xE0\xA4\x85", 1},
      {"U+1000", "\xE1\x80\x80", 1},
      {"U+D7FF, below the surrogates", "\xED\x9F\xBF", 1},
      {"U+E000, above the surrogates", "\xEE\x80\x80", 1},
      {"U+FFFD", "\xEF\xBF\xBD", 1},
      {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", 2},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 2},
      {"two bytes for U+0000 to U+007F", "\xC1\xBF", 2},
      {"three bytes for U+0000 to U+07FF", "\xE0\x9F\xBF", 3},
      {"a surrogate", "\xED\xA0\x80", 3},
      {"four bytes for U+0000 to U+FFFF", "\xF0\x8F\xBF\xBF", 4},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
      {"a lead byte that starts nothing", "\xF5\x80", 2},
      {"a lone continuation byte", "\x80", 1},
  };
  DirSnapshot ntfs;
  ntfs.names = {"a", "b"};
  ntfs.nameMax = std::numeric_limits<long>::max();
  ntfs.utf16Max = 255;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // As many letters as fit in 255 units, then one more.
    const std::size_t fit = 255 / row.units;
    std::string fits, over;
    for (std::size_t i = 0; i < fit; ++i) fits += row.letter;
    over = fits + row.letter;
    const std::vector<std::string> lines = {"a > " + fits, "b > " + over};
    EXPECT_EQ(foresee(lines, ntfs), (std::vector<Foreseen>{{}, kOverTheUnits}));
  }
}

}  // namespace
}  // namespace quorbix
