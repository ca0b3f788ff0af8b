// SPDX-License-Identifier: GPL-3.0-or-later
// Blanks typed around the globs of the pattern field: they belong to no glob, on either
// side, and a pattern of blanks alone lists every file.
#include <gtest/gtest.h>

#include <string>

#include "dirlist.h"

namespace quorbix {
namespace {

TEST(PatternBlanks, AroundAGlobAreNotPartOfIt) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"*.jpg ", "a.jpg", true},
      {"*.jpg   ", "a.jpg", true},
      {"  *.jpg", "a.jpg", true},
      {" *.jpg ", "a.jpg", true},
      {"*.jpg ;*.png", "a.jpg", true},
      {"*.png; *.jpg ", "a.jpg", true},
      {"*.jpg ; ", "a.jpg", true},
      {"a ", "a ", false},
      {" a", " a", false},
      {" ", "anything", true},
      {"   ", "anything", true},
      {" ; ", "anything", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.pattern + "\" ~ \"" + row.name + "\"");
    EXPECT_EQ(matchesPattern(row.pattern, row.name), row.matches);
  }
}

}  // namespace
}  // namespace quorbix
