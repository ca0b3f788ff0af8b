// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchorder.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace quorbix {

std::vector<std::uint32_t> batchOrder(std::span<const std::optional<NamePair>> pairs) {
  constexpr std::uint32_t kNone = UINT32_MAX;
  const auto n = static_cast<std::uint32_t>(pairs.size());
  // The entry that moves each old name away; where two entries name the same old file, the
  // first is the one that moves it.
  std::unordered_map<std::string_view, std::uint32_t> byOldName;
  byOldName.reserve(n);
  // Names that can never be renamed tie no entry to another.
  auto plain = [&](std::uint32_t i) {
    return pairs[i] && isPlainName(pairs[i]->oldName) && isPlainName(pairs[i]->newName);
  };
  // An entry whose new name equals its old one moves nothing, so it frees no name; it only
  // needs its file there. It waits for the entry that gives its name, if any (the undo of
  // "x > sub" after "sub > y" holds "sub > sub" only once "y > sub" has run); otherwise the
  // entry that moves its file away waits for it.
  auto same = [&](std::uint32_t i) { return pairs[i]->oldName == pairs[i]->newName; };
  // Only a batch with such an entry needs to know who gives each name.
  bool anySame = false;
  for (std::uint32_t i = 0; i < n && !anySame; ++i) anySame = plain(i) && same(i);
  std::unordered_map<std::string_view, std::uint32_t> byNewName;
  if (anySame) byNewName.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!plain(i) || same(i)) continue;
    byOldName.emplace(pairs[i]->oldName, i);
    if (anySame) byNewName.emplace(pairs[i]->newName, i);
  }
  // The entry each entry waits for: the one whose old name is its new name.
  std::vector<std::uint32_t> waitsFor(n, kNone);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!plain(i) || same(i)) continue;
    auto found = byOldName.find(pairs[i]->newName);
    if (found != byOldName.end() && found->second != i) waitsFor[i] = found->second;
  }
  // A same-name entry goes into the chain of the entry that moves its file away, right
  // before it, so each entry still waits for one other at most.
  for (std::uint32_t i = 0; anySame && i < n; ++i) {
    if (!plain(i) || !same(i)) continue;
    if (auto giver = byNewName.find(pairs[i]->newName); giver != byNewName.end()) {
      waitsFor[i] = giver->second;
    } else if (auto mover = byOldName.find(pairs[i]->oldName); mover != byOldName.end()) {
      waitsFor[i] = waitsFor[mover->second];
      waitsFor[mover->second] = i;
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
