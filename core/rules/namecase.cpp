// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/namecase.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <functional>
#include <utility>

#include "rules/utf8.h"

namespace quorbix {

namespace {

// The case mappings of all of Unicode, whatever the user's locale; none where the C library
// lacks them, and then only ASCII letters fold.
locale_t unicodeCase() {
  // Made once, on first use, and never freed. If newlocale fails the handle is null, which
  // foldCase and otherCase test before they map anything with it.
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

}  // namespace

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string foldCase(std::string_view name, CaseFold fold) {
  // An ASCII name folds alike at every reach, so it needs no decoding; other names come here only
  // for kAscii or without a locale.
  if (isAscii(name) || fold == CaseFold::kAscii || unicodeCase() == locale_t{}) {
    return upperAscii(name);
  }
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    char32_t cp = nextCodePoint(name, at);
    if (cp == kNotUtf8) {
      folded += name[start];
      continue;
    }
    // Under kBmp a code point above 0xFFFF keeps its case: U+10428 stays, while kUnicode turns it
    // into U+10400.
    if (fold == CaseFold::kUnicode || cp <= 0xFFFF) {
      cp = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), unicodeCase()));
    }
    appendUtf8(folded, cp);
  }
  return folded;
}

namespace {

// Every code point of `name` through `map` (towupper_l or towlower_l), bytes that are not
// UTF-8 kept as they are.
std::string mapCodePoints(std::string_view name, wint_t (*map)(wint_t, locale_t)) {
  std::string mapped;
  mapped.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    const char32_t cp = nextCodePoint(name, at);
    if (cp == kNotUtf8) {
      mapped += name[start];
      continue;
    }
    appendUtf8(mapped, static_cast<char32_t>(map(static_cast<wint_t>(cp), unicodeCase())));
  }
  return mapped;
}

}  // namespace

std::string otherCase(std::string_view name) {
  if (isAscii(name) || unicodeCase() == locale_t{}) {
    // b1.txt gives B1.TXT; B1.TXT does not change when upper-cased, so it gives b1.txt; 123 comes
    // back as it was.
    std::string other = upperAscii(name);
    return other != name ? other : lowerAscii(name);
  }
  std::string other = mapCodePoints(name, ::towupper_l);
  return other != name ? other : mapCodePoints(name, ::towlower_l);
}

std::string upperCase(std::string_view name) { return foldCase(name, CaseFold::kUnicode); }

std::size_t utf16Units(std::string_view name) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < name.size();) {
    const char32_t cp = nextCodePoint(name, at);
    // kNotUtf8 is ruled out before the size test, so its own value cannot count as two units.
    units += cp != kNotUtf8 && cp > 0xFFFF ? 2 : 1;
  }
  return units;
}

BatchNames::BatchNames(std::span<const std::string> lines, NameCase names)
    : case_(names), pairs_(lines.size()), keys_(2 * lines.size()) {
  if (names.ignoresCase) folded_.resize(2 * lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    pairs_[i] = splitline(lines[i]);
    // A line that does not split keeps its index, with no pair and two empty keys, so entry i is
    // still line i.
    if (!pairs_[i]) continue;
    if (!names.ignoresCase) {
      keys_[2 * i] = pairs_[i]->oldName;
      keys_[2 * i + 1] = pairs_[i]->newName;
      continue;
    }
    // The strings are all in place before the first view of them is taken, and never move.
    folded_[2 * i] = foldCase(pairs_[i]->oldName, names.fold);
    folded_[2 * i + 1] = foldCase(pairs_[i]->newName, names.fold);
    keys_[2 * i] = folded_[2 * i];
    keys_[2 * i + 1] = folded_[2 * i + 1];
  }
}

EntryIndex::EntryIndex(const BatchNames& names, By by) : names_(names), by_(by) {
  // A power of two, as the mask in placeOf needs, and at least twice the number of entries, so a
  // probe meets a free place: 8 names get 16 places, 9 get 32.
  std::size_t capacity = 16;
  while (capacity < 2 * names.size()) capacity *= 2;
  places_.resize(capacity);
}

// Linear probing from the hash's low bits, wrapping at the end (from 15 to 0 in a table of 16),
// until it meets the key or a free place. No entry is ever removed, so a free place proves the key
// absent.
std::size_t EntryIndex::placeOf(std::string_view key, std::size_t hash) const {
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = places_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Place& place = places_[at];
    if (place.entry == kNone || (place.tag == tag && keyOf(place.entry) == key)) return at;
  }
}

std::uint32_t EntryIndex::find(std::string_view key) const {
  return places_[placeOf(key, std::hash<std::string_view>{}(key))].entry;
}

// Where two entries share a key the later call wins here, while add keeps the earlier entry.
void EntryIndex::set(std::uint32_t entry) {
  const std::string_view key = keyOf(entry);
  const std::size_t hash = std::hash<std::string_view>{}(key);
  places_[placeOf(key, hash)] = {entry, static_cast<std::uint32_t>(hash >> 32)};
}

bool EntryIndex::add(std::uint32_t entry) {
  const std::string_view key = keyOf(entry);
  const std::size_t hash = std::hash<std::string_view>{}(key);
  Place& place = places_[placeOf(key, hash)];
  if (place.entry != kNone) return false;
  place = {entry, static_cast<std::uint32_t>(hash >> 32)};
  return true;
}

}  // namespace quorbix
