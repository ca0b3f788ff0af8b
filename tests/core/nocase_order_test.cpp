// SPDX-License-Identifier: GPL-3.0-or-later
// The order of every sorted list of the program: ASCII letters compared without their case,
// bytes as unsigned, a shorter name before a longer one it begins, and names that differ in
// case alone in the fixed order of their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirlist.h"

namespace quorbix {
namespace {

TEST(NoCaseOrder, WhichOfTwoNamesComesFirst) {
  const struct {
    const char* first;
    const char* second;
  } rows[] = {
      {"apple", "Banana"},
      {"Apple", "banana"},
      {"", "a"},
      {"ab", "abc"},
      {"AB", "abc"},
      {"a_b", "aB"},  // "_" before the letters, as their lower case places it
      {"[", "Z"},
      {"z", "\xC3\xA9"},  // bytes beyond ASCII after every ASCII letter
      {"A", "a"},         // case alone: the bytes decide
      {"File.TXT", "file.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.first) + " before " + row.second);
    EXPECT_TRUE(lessNoCase(row.first, row.second));
    EXPECT_FALSE(lessNoCase(row.second, row.first));
    EXPECT_FALSE(lessNoCase(row.first, row.first)) << "never before itself";
    EXPECT_FALSE(lessNoCase(row.second, row.second)) << "never before itself";
  }
}

TEST(NoCaseOrder, SortedListsAndTheirPositions) {
  std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "B.TXT", "a.txt", "c", "_x"};
  sortNoCase(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"_x", "A.txt", "a.txt", "a.txt", "B.TXT", "b.txt", "c"}));
  // A list in order already, a name twice among it, keeps its positions.
  const std::vector<std::string_view> sorted(names.begin(), names.end());
  EXPECT_EQ(orderNoCase(sorted), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(orderNoCase({"b", "a", "B"}), (std::vector<std::size_t>{1, 2, 0}));
}

}  // namespace
}  // namespace quorbix
