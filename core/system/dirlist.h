// SPDX-License-Identifier: GPL-3.0-or-later
// Reading directories for the main window's drive, directory and file lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// Whether a file name matches a pattern of wildcards ("*", "?") separated by ";", without
// regard to ASCII letter case. "*.*" matches every name, also one without a dot, as users
// of the pattern field expect; an empty pattern matches every name too.
bool matchesPattern(std::string_view pattern, std::string_view name);

// The names the file list offers in `dir`: regular files and symbolic links to them, hidden
// files included, read-only files (owner write bit clear) left out, and names that the
// working files' line form cannot carry (isLineSafeName) left out. When `dir` is the
// directory `home` (the home of the working files), the working files are left out too.
// Sorted by name without regard to case; names are byte strings as read. Throws FileError
// when `dir` cannot be read.
std::vector<std::string> listFiles(const std::string& dir, std::string_view pattern,
                                   const std::string& home = {});

// The subdirectories of `dir`, sorted without regard to case; "." and ".." left out.
std::vector<std::string> listSubdirs(const std::string& dir);

// Case-insensitive (ASCII) ordering used by every sorted list of the program; names that
// differ only in case keep a fixed order.
bool lessNoCase(std::string_view a, std::string_view b);
// Sorts in lessNoCase order; a list that is in order already is only checked.
void sortNoCase(std::vector<std::string>& names);
// The positions of `names` in lessNoCase order: names[order[0]] comes first.
std::vector<std::size_t> orderNoCase(const std::vector<std::string_view>& names);

}  // namespace quorbix
