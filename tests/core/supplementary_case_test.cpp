// SPDX-License-Identifier: GPL-3.0-or-later
// Names beyond the Basic Multilingual Plane in a directory that ignores case: letters that
// no case mapping joins stay apart, however close their code points, and a name is still
// taken by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foresight.h"

namespace quorbix {
namespace {

TEST(SupplementaryCase, NamesNoMappingJoinsStayApart) {
  const std::vector<std::string> names = {
      "\xF0\x90\x80\x80",  // U+10000, Linear B syllable A
      "\xF0\xB0\x80\x80",  // U+30000, a CJK ideograph of extension G
      "\xF0\xA0\x80\x80",  // U+20000, a CJK ideograph of extension B
      "\xF0\x9F\x98\x80",  // U+1F600, a smiling face
      "\xF0\x9D\x90\x80",  // U+1D400, mathematical bold capital A
      "\xF0\x90\x81\x80",  // U+10040, Linear B syllable JA
  };
  for (const auto fold : {DirSnapshot::CaseFold::kUnicode, DirSnapshot::CaseFold::kBmp}) {
    for (const std::string& held : names) {
      DirSnapshot dir;
      dir.ignoresCase = true;
      dir.caseFold = fold;
      dir.names = {held + ".txt", "x"};
      std::vector<std::string> lines;
      std::vector<Foreseen> expected;
      for (const std::string& other : names) {
        lines.push_back("x > " + other + ".txt");
        expected.push_back(other == held ? Foreseen{EEXIST} : Foreseen{});
      }
      SCOPED_TRACE(std::string(fold == DirSnapshot::CaseFold::kUnicode ? "Unicode" : "BMP") +
                   " folding, the directory holding " + held);
      // Each line on its own, so a rename that went through frees nothing for the next.
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(foresee(std::vector<std::string>{lines[i]}, dir),
                  std::vector<Foreseen>{expected[i]})
            << lines[i];
      }
    }
  }
}

}  // namespace
}  // namespace quorbix
