// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which a batch is carried out. An entry whose new name is the old name of
// another entry waits until that entry has moved, so a chain of renames works in either
// direction (renumbering 1, 2, 3 up to 2, 3, 4 or down again) and the undo of any batch
// restores every name it changed. Entries not tied to each other keep their order in
// "renlist", and so do entries that can never be renamed (a name that is empty, "." or holds
// "/"); the entries of a cycle keep their order too: a swap fails either way, as neither file
// can move first without replacing the other.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "names.h"

namespace quorbix {

// The indices of `pairs` (a batch's lines split, nothing for a line without " > ") in the
// order they are carried out. One pass over a hash of the old names: linear in the batch.
std::vector<std::uint32_t> batchOrder(std::span<const std::optional<NamePair>> pairs);

}  // namespace quorbix
