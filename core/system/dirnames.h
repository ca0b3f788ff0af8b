// SPDX-License-Identifier: GPL-3.0-or-later
// Listing a directory already open, for the file operations, the undo history and the
// confirmation list's snapshot.
#pragma once

#include <string>
#include <vector>

namespace quorbix {

// Every name in the directory open as `dirfd` (files, directories, links), "." and ".." left
// out, in the order the directory gives them; 0, or the errno that stopped the listing.
[[nodiscard]] int readDirNames(int dirfd, std::vector<std::string>& names);

}  // namespace quorbix
