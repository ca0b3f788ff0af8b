// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batchorder.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quorbix {

std::vector<std::uint32_t> batchOrder(const BatchNames& names) {
  constexpr std::uint32_t kNone = UINT32_MAX;
  const auto n = static_cast<std::uint32_t>(names.size());
  // The entry that moves each old name away; where two entries name the same old file, the
  // first is the one that moves it.
  EntryIndex byOldName(names, EntryIndex::By::kOldName);
  // Names that can never be renamed tie no entry to another.
  auto plain = [&](std::uint32_t i) {
    const auto& pair = names.pair(i);
    return pair && isPlainName(pair->oldName) && isPlainName(pair->newName);
  };
  // An entry whose new name equals its old one moves nothing, so it frees no name; it only
  // needs its file there. It waits for the entry that gives its name, if any (the undo of
  // "x > sub" after "sub > y" holds "sub > sub" only once "y > sub" has run); otherwise the
  // entry that moves its file away waits for it.
  // Where the directory ignores case, a rename that changes letter case alone is such an
  // entry too: its file keeps its place under the name the drive compares.
  auto same = [&](std::uint32_t i) { return names.oldKey(i) == names.newKey(i); };
  // Only a batch with such an entry needs to know who gives each name.
  bool anySame = false;
  for (std::uint32_t i = 0; i < n && !anySame; ++i) anySame = plain(i) && same(i);
  EntryIndex byNewName(names, EntryIndex::By::kNewName);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!plain(i) || same(i)) continue;
    byOldName.add(i);
    if (anySame) byNewName.add(i);
  }
  // The entry each entry waits for: the one whose old name is its new name.
  std::vector<std::uint32_t> waitsFor(n, kNone);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!plain(i) || same(i)) continue;
    const std::uint32_t found = byOldName.find(names.newKey(i));
    if (found != EntryIndex::kNone && found != i) waitsFor[i] = found;
  }
  // A same-name entry goes into the chain of the entry that moves its file away, right
  // before it, so each entry still waits for one other at most.
  for (std::uint32_t i = 0; anySame && i < n; ++i) {
    if (!plain(i) || !same(i)) continue;
    if (const std::uint32_t giver = byNewName.find(names.newKey(i)); giver != EntryIndex::kNone) {
      waitsFor[i] = giver;
    } else if (const std::uint32_t mover = byOldName.find(names.oldKey(i));
               mover != EntryIndex::kNone) {
      waitsFor[i] = waitsFor[mover];
      waitsFor[mover] = i;
    }
  }

  // Each entry waits for at most one other, so the waits form chains that may end in a
  // cycle. A chain is walked from its first unplaced entry and placed from its far end back.
  // A cycle at its far end keeps the order of "renlist": a swap fails either way, while a
  // rotation through a free name ("a > t", "b > a", "t > b") goes as the list has it.
  enum : std::uint8_t { kUnplaced, kOnWalk, kPlaced };
  std::vector<std::uint8_t> state(n, kUnplaced);
  std::vector<std::uint32_t> order, walk;
  order.reserve(n);
  for (std::uint32_t first = 0; first < n; ++first) {
    if (state[first] != kUnplaced) continue;
    walk.clear();
    std::uint32_t k = first;
    for (; k != kNone && state[k] == kUnplaced; k = waitsFor[k]) {
      state[k] = kOnWalk;
      walk.push_back(k);
    }
    auto tailEnd = walk.end();
    if (k != kNone && state[k] == kOnWalk) {
      tailEnd = std::find(walk.begin(), walk.end(), k);
      std::sort(tailEnd, walk.end());
      for (auto it = tailEnd; it != walk.end(); ++it) {
        state[*it] = kPlaced;
        order.push_back(*it);
      }
    }
    for (auto it = std::make_reverse_iterator(tailEnd); it != walk.rend(); ++it) {
      state[*it] = kPlaced;
      order.push_back(*it);
    }
  }
  return order;
}

}  // namespace quorbix
