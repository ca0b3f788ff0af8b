/*
 * Turns plain text and numbers into new file names, number texts, rename-list lines and directory
 * paths, working on the text alone. A single name goes through splitName, numberText and
 * buildName. A batch follows the same rules with the fixed work done once: extensionPart and the
 * NameTemplate constructor come first, then NumberSequence::next and splitNameView serve each
 * name. That second route hands out views into the caller's strings or the sequence's own buffer,
 * so their owners must outlive them. Both routes have to give the same name, so a rule changed in
 * one must change in the other.
 */
#include "names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "texts.h"

namespace quorbix {

std::string spacedNumber(long n) {
  std::string text = std::to_string(n);
  // Zero counts as not negative: 0 gives " 0" and -5 gives "-5", so the sign and the blank share
  // one column.
  if (n >= 0) text.insert(text.begin(), ' ');
  return text;
}

std::string plainNumber(long n) { return std::to_string(n); }

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // The bounds are written out so the result does not depend on the locale. Bytes of a UTF-8
    // sequence lie outside both ranges, and the length never changes.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int digitProcedure(std::string_view comboText) {
  if (comboText == "0") return 0;
  if (comboText == "1") return 1;
  if (comboText == "2") return 2;
  if (comboText == "3") return 3;
  // Anything but the four exact texts lands here, an empty text and "01" included.
  return 4;
}

// Digits are written backwards from the end of the buffer, so the length need not be known
// beforehand. Width 3 gives "007" for position 7, and width 2 gives "123" for 123. The view points
// into `digits` and lasts only until that buffer is changed or gone.
std::string_view numberTextIn(NumberDigits& digits, int width, long position) {
  if (width == 0) return {};
  char* const end = digits.data() + digits.size();
  char* start = end;
  // A negative position is numbered as 0.
  unsigned long rest = position < 0 ? 0ul : static_cast<unsigned long>(position);
  // The body runs once even for 0, which therefore still yields one digit.
  do {
    *--start = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (end - start < width && start > digits.data()) *--start = '0';
  return {start, static_cast<std::size_t>(end - start)};
}

NumberSequence::NumberSequence(int width) : empty_(width == 0) {
  // Position 0, zero-filled to the width: the first step makes it position 1.
  digits_.fill('0');
  // At least one digit must exist for next() to count up, and no more than the buffer holds.
  // start_ points into this object's own digits_, so the object has to stay where it was built.
  const int shown = std::clamp(width, 1, static_cast<int>(digits_.size()));
  start_ = digits_.data() + digits_.size() - shown;
}

std::string_view NumberSequence::next() {
  if (empty_) return {};
  char* const end = digits_.data() + digits_.size();
  // Adds one in decimal, as on paper: trailing nines turn to zeros and the digit before them goes
  // up. "099" becomes "100" in place; "99" runs out of digits and grows to "100" by moving start_
  // one to the left.
  char* at = end - 1;
  while (at >= start_ && *at == '9') *at-- = '0';
  if (at >= start_) {
    ++*at;
  } else {
    *--start_ = '1';  // one digit more than the width or the position before had
  }
  return {start_, static_cast<std::size_t>(end - start_)};
}

void numberTextInto(std::string& out, int width, long position) {
  NumberDigits digits;
  // The view points into the local buffer, so it is copied out before that buffer goes.
  out.assign(numberTextIn(digits, width, position));
}

std::string numberText(int width, long position) {
  std::string out;
  numberTextInto(out, width, position);
  return out;
}

// The extra digits named are the new width less the old one: width 2 with 100 files selected gives
// width 3 and "1". Widths other than 1 to 3 are never widened.
std::optional<Widening> widening(int width, bool templateHasStar, long selected) {
  if (templateHasStar) return std::nullopt;
  switch (width) {
    case 1:
      // The largest limit is tested first, since 1000 files also exceed 99 and 9 and would
      // otherwise stop at too small a width.
      if (selected > 999) return Widening{4, "3", text::kTitleMoreThan999};
      if (selected > 99) return Widening{3, "2", text::kTitleMoreThan99};
      if (selected > 9) return Widening{2, "1", text::kTitleMoreThan9};
      break;
    case 2:
      if (selected > 999) return Widening{4, "2", text::kTitleMoreThan999};
      if (selected > 99) return Widening{3, "1", text::kTitleMoreThan99};
      break;
    case 3:
      if (selected > 999) return Widening{4, "1", text::kTitleMoreThan999};
      break;
    default:
      break;
  }
  return std::nullopt;
}

SplitName splitName(std::string_view oldName, std::string_view extField) {
  SplitName parts;
  std::string& ext = parts.ext;
  if (!extField.empty()) {
    ext.clear();
    // A dot anywhere in the field counts, not just a leading one: "txt" becomes ".txt", but
    // "tar.gz" stays as it is.
    if (extField.find('.') == std::string_view::npos) ext += '.';
    ext.append(extField);
  } else if (auto last = oldName.rfind('.'); last != std::string_view::npos) {
    ext.assign(oldName.substr(last));
  } else {
    ext.clear();
  }
  // Base and extension are cut at different dots, so what lies between is dropped: "a.b.c" gives
  // "a" and ".c". A name without a dot is all base, and ".profile" has an empty base.
  parts.base.assign(oldName.substr(0, oldName.find('.')));
  return parts;
}

std::string extensionPart(std::string_view extField) {
  std::string ext;
  // Empty is also the signal by which splitNameView lets each name keep its own extension.
  if (extField.empty()) return ext;
  if (extField.find('.') == std::string_view::npos) ext += '.';
  ext.append(extField);
  return ext;
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;

// 0x80 in each byte of `word` that equals `c`, exactly: no carry runs from byte to byte.
std::uint64_t matchBytes(std::uint64_t word, char c) {
  // Bytes equal to `c` become zero, so the search for `c` turns into a search for zero bytes.
  std::uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(c));
  // Adding 0x7f to the low seven bits sets the top bit unless they are all zero; the largest sum
  // is 0xfe, so nothing carries. Or-ing in `x` covers bytes whose own top bit is set. After the
  // inversion only zero bytes keep 0x80.
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first "." (or `size`), the last "." and the first "#" of the name, eight bytes at a
// time: one pass with few branches, where byte loops and memchr calls cost more per name.
struct Marks {
  std::size_t firstDot;
  std::size_t lastDot;
  std::size_t firstHash;
};

Marks findMarks(const char* name, std::size_t size) {
  constexpr auto npos = std::string_view::npos;
  Marks marks{npos, npos, npos};
  // Bit counts map to text positions only where the first byte in memory is the lowest of the
  // word. Names under eight bytes also take the byte loop, as a full load would read past their
  // end.
  if (std::endian::native == std::endian::little && size >= 8) {
    for (std::size_t at = 0;; at += 8) {
      // For 11 bytes the words start at 0 and 3.
      if (at + 8 > size) at = size - 8;  // the last word overlaps the one before
      std::uint64_t word;
      std::memcpy(&word, name + at, 8);
      std::uint64_t dots = matchBytes(word, '.');
      std::uint64_t hashes = matchBytes(word, '#');
      // Positions seen again in an overlapping word held neither mark, or are kept already.
      if (hashes != 0 && marks.firstHash == npos) {
        // The mark is the top bit of its byte: a match in byte 2 sets bit 23, and 23 / 8 is 2.
        marks.firstHash = at + static_cast<std::size_t>(std::countr_zero(hashes)) / 8;
      }
      if (dots != 0) {
        if (marks.firstDot == npos) {
          marks.firstDot = at + static_cast<std::size_t>(std::countr_zero(dots)) / 8;
        }
        // The highest mark is the last dot of the word: in byte 5 it is bit 47, with 16 zeros
        // above it, and (63 - 16) / 8 is 5. Later words overwrite earlier ones, so the last dot of
        // the name remains.
        marks.lastDot = at + static_cast<std::size_t>(63 - std::countl_zero(dots)) / 8;
      }
      if (at + 8 >= size) break;
    }
  } else {
    for (std::size_t at = 0; at < size; ++at) {
      if (name[at] == '.') {
        if (marks.firstDot == npos) marks.firstDot = at;
        marks.lastDot = at;
      } else if (name[at] == '#' && marks.firstHash == npos) {
        marks.firstHash = at;
      }
    }
  }
  // Lets the base be the whole name when there is no dot; lastDot stays npos, which tells the
  // caller there is no extension.
  if (marks.firstDot == npos) marks.firstDot = size;
  return marks;
}

}  // namespace

NameParts splitNameView(std::string_view oldName, std::string_view extPart) {
  const char* const name = oldName.data();
  const std::size_t size = oldName.size();
  Marks marks = findMarks(name, size);
  NameParts parts{{name, marks.firstDot}, extPart};
  // A "#" behind the first dot is not part of the base and must not take the number.
  if (marks.firstHash < marks.firstDot) parts.baseHash = marks.firstHash;
  if (extPart.empty() && marks.lastDot != std::string_view::npos) {
    parts.ext = {name + marks.lastDot, size - marks.lastDot};
  }
  return parts;
}

std::string buildName(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext) {
  // The first "*" of the template takes the base part: the name is made of up to three
  // pieces, and the first "#" among them, wherever it came from, takes the number.
  std::string_view pieces[3] = {tmpl, {}, {}};
  std::size_t count = 1;
  // Only the first "*" is replaced; later ones stay in the third piece as plain text.
  if (auto star = tmpl.find('*'); star != std::string_view::npos) {
    pieces[0] = tmpl.substr(0, star);
    pieces[1] = base;
    pieces[2] = tmpl.substr(star + 1);
    count = 3;
  }
  std::string out;
  bool numbered = false;
  for (std::size_t k = 0; k < count; ++k) {
    std::string_view piece = pieces[k];
    // Once the number is placed, later "#" signs are kept. Template "x*#" with base "a#b" and
    // number "1" gives "xa1b#", since the base comes before the template's own "#".
    auto hash = numbered ? std::string_view::npos : piece.find('#');
    if (hash == std::string_view::npos) {
      out.append(piece);
      continue;
    }
    out.append(piece.substr(0, hash)).append(number).append(piece.substr(hash + 1));
    numbered = true;
  }
  if (!numbered) out.append(number);
  // Added last and never searched, so a "#" in the extension stays.
  out.append(ext);
  return out;
}

NameTemplate::NameTemplate(std::string_view tmpl) {
  auto star = tmpl.find('*');
  star_ = star != std::string_view::npos;
  // Without a "*" this takes the whole template, and after_ stays empty. Both are views, so the
  // template text must outlive this object.
  before_ = tmpl.substr(0, star);
  if (star_) after_ = tmpl.substr(star + 1);
  beforeHash_ = before_.find('#');
  afterHash_ = after_.find('#');
}

std::string sampleText(std::string_view name, std::string_view comboText, std::string_view ext) {
  std::string_view digits;
  if (comboText == "1") digits = "1";
  if (comboText == "2") digits = "01";
  if (comboText == "3") digits = "001";
  if (comboText == "4") digits = "0001";
  std::string caption;
  // Without an extension the "*" goes last: "img" with "2" shows "img01*". With one, the "*" only
  // stands in for an empty name, as in "*01.jpg".
  if (ext.empty()) {
    caption.append(name).append(digits).append("*");
    return caption;
  }
  caption.append(name.empty() ? std::string_view("*") : name).append(digits);
  if (ext.find('.') == std::string_view::npos) caption.append(".");
  caption.append(ext);
  return caption;
}

bool fieldAccepted(std::string_view text, std::string_view extText) {
  for (char c : std::string_view("\\/?:")) {
    if (text.find(c) != std::string_view::npos) return false;
  }
  // The two are compared by content: a text holding "*" is refused only when it equals the current
  // extension field.
  if (text.find('*') != std::string_view::npos && text == extText) return false;
  for (char c : std::string_view("\"<>|")) {
    if (text.find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<NamePair> splitLine(std::string_view line) {
  auto at = line.find(text::kSeparator);
  if (at == std::string_view::npos) return std::nullopt;
  // Later separators stay in the second half. joinLine checks nothing, so a line splits back into
  // the same pair only if its left name passes isLineSafeName.
  return NamePair{std::string(line.substr(0, at)),
                  std::string(line.substr(at + text::kSeparator.size()))};
}

std::string joinLine(std::string_view left, std::string_view right) {
  std::string line;
  line.reserve(left.size() + text::kSeparator.size() + right.size());
  line.append(left).append(text::kSeparator).append(right);
  return line;
}

std::string batchPath(std::string_view dirPath) {
  std::string path(dirPath);
  // The empty test comes first because back() needs at least one character; an empty path becomes
  // the separator alone.
  if (path.empty() || path.back() != text::kDirSep) path += text::kDirSep;
  return path;
}

std::string showpathCaption(std::string_view path) {
  constexpr std::size_t kShown = 20;
  if (path.size() <= kShown) return std::string(path);
  std::string lower = lowerAscii(path);
  // The blank goes after the 20th byte, moved on past the rest of a UTF-8 sequence so a
  // non-ASCII letter is never split in two.
  std::size_t at = kShown;
  while (at < lower.size() && (static_cast<unsigned char>(lower[at]) & 0xC0) == 0x80) ++at;
  // No blank is added when the skip reached the end, as with a 21-byte path whose last letter
  // takes two bytes.
  if (at < lower.size()) lower.insert(lower.begin() + static_cast<std::ptrdiff_t>(at), ' ');
  return lower;
}

std::string undoFileName(std::string_view chosen) {
  auto slash = chosen.rfind(text::kDirSep);
  // The folder part keeps its case, since changing it could name another directory.
  std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string name(chosen.substr(0, fileStart));
  std::string file = upperAscii(chosen.substr(fileStart));
  name += file;
  // The size test guards the subtraction below, which would wrap around for a shorter name.
  bool hasExt = file.size() >= text::kUndExtUpper.size() &&
                file.compare(file.size() - text::kUndExtUpper.size(), std::string::npos,
                             text::kUndExtUpper) == 0;
  // "/d/list" becomes "/d/LIST.und", while "/d/list.und" becomes "/d/LIST.UND".
  if (!hasExt) name += text::kUndExtLower;
  return name;
}

std::string normalizedPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = std::min(path.find('/'), path.size());
    std::string_view part = path.substr(0, end);
    if (part == "..") {
      // Drops the part before it: "/a/b/../c" gives "/a/c". With nothing left to drop, the path
      // stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    // The last part has no "/" behind it, so the step is capped to keep from removing more than is
    // left.
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::string undoFileDir(std::string_view undoFile, std::string_view firstLine) {
  // Returned untouched: neither normalized nor given a closing "/".
  if (firstLine.starts_with('/')) return std::string(firstLine);
  std::size_t slash = undoFile.find_last_of('/');
  std::string folder(slash == std::string_view::npos ? std::string_view(".")
                                                     : undoFile.substr(0, slash + 1));
  // For "/p/q/L.UND" and the line "../r" the joined text is "/p/q//../r", which ends up as
  // "/p/r/". An empty line gives the undo file's own folder.
  return batchPath(normalizedPath(folder + "/" + std::string(firstLine)));
}

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A "/" would lead to another directory, and a C string handed to a system call would end at the
  // NUL and name a different file.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isLineSafeName(std::string_view name) {
  // A name starting with "> " passes, because "x > > y" still splits at its first separator into
  // "x" and "> y".
  return name.find_first_of("\r\n") == std::string_view::npos &&
         name.find(" > ") == std::string_view::npos && !name.ends_with(" >");
}

}  // namespace quorbix
