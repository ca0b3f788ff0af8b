// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which an undo batch is carried out. An entry whose new name is the old name of
// another entry waits until that entry has moved, so the undo of any batch restores every
// name it changed, whichever way its chains ran (renumbering 1, 2, 3 up to 2, 3, 4 or down
// again). Names are compared as the batch directory compares them. An ordinary batch runs as
// listed and never comes here. Entries not tied to each other keep their order in
// "renlist", and so do entries that can never be renamed (a name that is empty, "." or holds
// "/"); the entries of a cycle keep their order too: a swap fails either way, as neither file
// can move first without replacing the other.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/namecase.h"

namespace quorbix {

// The indices of the entries of `names` in the order they are carried out. One pass over a
// hash of the old names: linear in the batch.
std::vector<std::uint32_t> batchOrder(const BatchNames& names);

}  // namespace quorbix
