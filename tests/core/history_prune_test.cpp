// SPDX-License-Identifier: GPL-3.0-or-later
// The pruning of the undo history at its smallest sizes: a history that keeps nothing, or
// only the file the new batch adds, gives up every file it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "history.h"

namespace quorbix {
namespace {

TEST(HistoryPrune, SmallestSizesGiveUpEveryFile) {
  const std::vector<HistoryEntry> held = {{"b.und", 20}, {"a.und", 10}, {"c.und", 30}};
  for (std::size_t kept : {0u, 1u}) {
    SCOPED_TRACE(kept);
    std::vector<std::string> pruned = historyToPrune(held, kept);
    std::sort(pruned.begin(), pruned.end());
    EXPECT_EQ(pruned, (std::vector<std::string>{"a.und", "b.und", "c.und"}));
    EXPECT_TRUE(historyToPrune({}, kept).empty()) << "nothing held, nothing to give up";
  }
  EXPECT_EQ(historyToPrune(held, 2), std::vector<std::string>({"a.und", "b.und"}))
      << "oldest first, room for one more";
}

}  // namespace
}  // namespace quorbix
