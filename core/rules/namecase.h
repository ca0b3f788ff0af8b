// SPDX-License-Identifier: GPL-3.0-or-later
// How a directory compares names, and the names of a batch as it compares them. A drive that
// ignores letter case holds B1.txt and b1.txt as one file: every rule of a batch that asks
// whether two names are the same (a name taken, a file renamed twice, which entry frees the
// name another needs) asks it of the names as the drive folds them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/names.h"

namespace quorbix {

// How far a directory that ignores case folds letters: every code point by its simple
// upper-case mapping (a case-folding ext4, f2fs or tmpfs); only those of the Basic
// Multilingual Plane, as the upcase table of NTFS and exFAT has one entry per UTF-16 unit; or
// ASCII letters alone, as on FAT (the kernel's vfat compares UTF-8 names with the ASCII table
// of its utf8 character set, and fusefat takes no name that is not ASCII).
enum class CaseFold : std::uint8_t { kUnicode, kBmp, kAscii };

struct NameCase {
  // Names that differ in letter case only name one file.
  bool ignoresCase = false;
  CaseFold fold = CaseFold::kUnicode;
  friend bool operator==(const NameCase&, const NameCase&) = default;
};

// `name` as a directory that ignores case compares it, folded as far as `fold` reaches. A
// byte that is not UTF-8 stands for itself.
std::string foldCase(std::string_view name, CaseFold fold);

// `name` with its letters in the other case, as a look-up that asks a directory whether it
// ignores case tries it: upper-cased where that changes it, else lower-cased, every code
// point by its simple mapping. The same bytes where no letter has another case.
std::string otherCase(std::string_view name);

// `name` with every letter upper-cased by its simple Unicode mapping, whatever the user's
// locale: é becomes É, ß stays ß (its upper case is two letters). The same mapping as a
// directory that folds all of Unicode, so a name upper-cased here is one such a directory
// takes for the same file. A byte that is not UTF-8 stays as it is.
std::string upperCase(std::string_view name);

// The length of `name` in UTF-16 units, as FAT, exFAT and NTFS store it: a code point beyond
// the Basic Multilingual Plane takes two, and a byte that is not UTF-8 counts as one.
std::size_t utf16Units(std::string_view name);

bool isAscii(std::string_view s);

// The entries of a batch split into their names, with each name's key: the name itself where
// the directory tells case apart (a view, no copy), its folded form where it does not. Two
// names are the same file's exactly when their keys are equal.
class BatchNames {
 public:
  BatchNames(std::span<const std::string> lines, NameCase names);
  BatchNames(const BatchNames&) = delete;
  BatchNames& operator=(const BatchNames&) = delete;

  std::size_t size() const { return pairs_.size(); }
  // Nothing for a line without " > ".
  const std::optional<NamePair>& pair(std::size_t i) const { return pairs_[i]; }
  std::string_view oldKey(std::size_t i) const { return keys_[2 * i]; }
  std::string_view newKey(std::size_t i) const { return keys_[2 * i + 1]; }
  const NameCase& nameCase() const { return case_; }

 private:
  NameCase case_;
  std::vector<std::optional<NamePair>> pairs_;
  std::vector<std::string> folded_;  // where case is ignored: the keys' own bytes
  std::vector<std::string_view> keys_;
};

// Entries of a batch looked up by their old or their new names' keys: open addressing over a
// table kept at most half full, eight bytes a place, made once for the batch, so a batch of
// tens of thousands of names is indexed with no allocation per name. The keys stay in `names`.
class EntryIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  enum class By : std::uint8_t { kOldName, kNewName };
  EntryIndex(const BatchNames& names, By by);
  // The entry indexed under `key`, or kNone.
  std::uint32_t find(std::string_view key) const;
  // Indexes `entry` under its key, in place of any entry indexed so before.
  void set(std::uint32_t entry);
  // Indexes `entry` under its key unless one is indexed so already; false then.
  bool add(std::uint32_t entry);

 private:
  struct Place {
    std::uint32_t entry = kNone;  // kNone: a free place
    std::uint32_t tag = 0;        // the high bits of the key's hash, compared first
  };
  std::string_view keyOf(std::uint32_t entry) const {
    return by_ == By::kOldName ? names_.oldKey(entry) : names_.newKey(entry);
  }
  std::size_t placeOf(std::string_view key, std::size_t hash) const;

  const BatchNames& names_;
  By by_;
  std::vector<Place> places_;
};

}  // namespace quorbix
