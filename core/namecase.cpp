// SPDX-License-Identifier: GPL-3.0-or-later
#include "namecase.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <functional>
#include <utility>

namespace quorbix {

// Turns names into keys that can be compared with or without regard to case, and finds batch
// entries by those keys. foldCase decodes a name with nextCodePoint, raises each letter and
// encodes it again. BatchNames prepares the old and new key of every line once, and EntryIndex
// hashes such keys into an open-addressed table that stores entry numbers. Bytes that are not
// valid UTF-8 are stepped over singly, so any byte string can be handled.
char32_t nextCodePoint(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  // The narrower limits below refuse overlong forms (after E0 and F0), surrogates (after ED) and
  // values above 10FFFF (after F4).
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++at;
    return kNotUtf8;
  }
  // The length test must come first, as it keeps the second byte within the string. On failure
  // only the lead byte is consumed, so a cut-off E2 82 yields kNotUtf8 twice.
  if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high) {
    ++at;
    return kNotUtf8;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kNotUtf8;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 29 hex, which
    // is E9.
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return cp;
}

namespace {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The case mappings of all of Unicode, whatever the user's locale; none where the C library
// lacks them, and then only ASCII letters fold.
locale_t unicodeCase() {
  // Made on first use and kept for the life of the process; passing it to towupper_l leaves the
  // process's own locale alone.
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

}  // namespace

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string foldCase(std::string_view name, CaseFold fold) {
  // This test also keeps a null locale from reaching towupper_l below.
  if (isAscii(name) || fold == CaseFold::kAscii || unicodeCase() == locale_t{}) {
    return upperAscii(name);
  }
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    char32_t cp = nextCodePoint(name, at);
    if (cp == kNotUtf8) {
      // The stray byte is kept as it is, so names that differ only in such bytes still get
      // different keys.
      folded += name[start];
      continue;
    }
    // Folds other than kUnicode leave code points above FFFF alone: U+10428 becomes U+10400 under
    // kUnicode only.
    if (fold == CaseFold::kUnicode || cp <= 0xFFFF) {
      cp = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), unicodeCase()));
    }
    appendUtf8(folded, cp);
  }
  return folded;
}

std::size_t utf16Units(std::string_view name) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < name.size();) {
    const char32_t cp = nextCodePoint(name, at);
    // A code point above FFFF takes a surrogate pair, so "a" followed by U+1F600 counts 3. An
    // invalid byte counts 1.
    units += cp != kNotUtf8 && cp > 0xFFFF ? 2 : 1;
  }
  return units;
}

// Entry i keeps its old key at 2 * i and its new key at 2 * i + 1, so entry 3 uses 6 and 7. A line
// that splitLine cannot split still holds its position, with both keys left empty.
BatchNames::BatchNames(std::span<const std::string> lines, NameCase names)
    : case_(names), pairs_(lines.size()), keys_(2 * lines.size()) {
  if (names.ignoresCase) folded_.resize(2 * lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    pairs_[i] = splitLine(lines[i]);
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
  // The capacity is a power of two, as the mask in placeOf needs, and at least twice the number of
  // entries: 100 entries give 256 places. The spare places let a search for an absent key end.
  std::size_t capacity = 16;
  while (capacity < 2 * names.size()) capacity *= 2;
  places_.resize(capacity);
}

// Returns the place holding the key, or else the free place where it belongs. The low hash bits
// choose the start and the search wraps at the end; the high bits form a tag that spares most
// comparisons of unequal keys.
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

// An entry already stored under an equal key is replaced, so the last one set wins, whereas add
// keeps the first.
void EntryIndex::set(std::uint32_t entry) {
  const std::string_view key = keyOf(entry);
  const std::size_t hash = std::hash<std::string_view>{}(key);
  places_[placeOf(key, hash)] = {entry, static_cast<std::uint32_t>(hash >> 32)};
}

bool EntryIndex::add(std::uint32_t entry) {
  const std::string_view key = keyOf(entry);
  const std::size_t hash = std::hash<std::string_view>{}(key);
  Place& place = places_[placeOf(key, hash)];
  // False tells the caller that an equal key is already present; find still returns the earlier
  // entry.
  if (place.entry != kNone) return false;
  place = {entry, static_cast<std::uint32_t>(hash >> 32)};
  return true;
}

}  // namespace quorbix
