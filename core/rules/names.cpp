// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/names.h"

#include <algorithm>
#include <vector>

#include "rules/namecase.h"
#include "rules/texts.h"
#include "rules/utf8.h"

namespace quorbix {

// Turns old names, templates and field texts into new names, and makes and takes apart the lines,
// directories and labels that go with them. For a new name, splitname() gives the base and
// extension, numberText() the digits, and nameFromTemplate() puts them together; extensionPart()
// comes before splitname(), which takes its result. splitline() gives back what joinLine() was
// given as long as the names pass isLineSafeName(). No changing state is shared, but some results
// are views, so the caller's text must outlive them.
std::string spacedNumber(long n) {
  std::string text = std::to_string(n);
  if (n >= 0) text.insert(text.begin(), ' ');
  return text;
}

std::string plainNumber(long n) { return std::to_string(n); }

// Bytes of a UTF-8 multi-byte sequence lie outside 'A' to 'Z' and pass through, and the length
// stays the same, so showpathCaption() can use byte offsets of the path in the copy.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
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

// The whole text has to match, so "4", "01" and an empty text all give 4.
int digitProcedure(std::string_view comboText) {
  if (comboText == "0") return 0;
  if (comboText == "1") return 1;
  if (comboText == "2") return 2;
  if (comboText == "3") return 3;
  return 4;
}

std::string numberText(int width, long position) {
  // With an empty number, nameFromTemplate() simply drops the "#" it replaces.
  if (width == 0) return {};
  std::string text = std::to_string(position);
  // Width 3 turns 7 into "007", while 1234 has outgrown the width and stays whole.
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(text.begin(), static_cast<std::size_t>(width) - text.size(), '0');
  }
  return text;
}

std::optional<Widening> widening(int width, bool templateHasStar, long selected) {
  if (templateHasStar) return std::nullopt;
  // The largest limit is tested first, because 1500 files exceed the lower limits too. With width
  // 1, 150 files do not pass 999 but do pass 99: procedure 3, "2" extra digits. Widths 0 and 4
  // fall to the default and are not widened.
  switch (width) {
    case 1:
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

std::string extensionPart(std::string_view extField) {
  std::string ext;
  if (extField.empty()) return ext;
  // A dot anywhere counts: "txt" becomes ".txt", but "tar.gz" stays as typed.
  if (extField.find('.') == std::string_view::npos) ext += '.';
  ext.append(extField);
  return ext;
}

// With an empty `extPart`, "a.b.c" gives "a" and ".c", leaving out the middle. A name without a
// dot is all base, since substr() accepts npos as a length.
NameParts splitname(std::string_view oldName, std::string_view extPart) {
  NameParts parts{oldName.substr(0, oldName.find('.')), extPart};
  if (extPart.empty()) {
    if (auto last = oldName.rfind('.'); last != std::string_view::npos) {
      parts.ext = oldName.substr(last);
    }
  }
  return parts;
}

// The views must not point into `name`, which is cleared before they are read. Template "*_#" with
// "pic", "07" and ".jpg" gives "pic_07.jpg"; a second "*" would stay in the text.
void nameFromTemplate(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext, std::string& name) {
  name.clear();
  if (auto star = tmpl.find('*'); star != std::string_view::npos) {
    name.append(tmpl.substr(0, star)).append(base).append(tmpl.substr(star + 1));
  } else {
    name.append(tmpl);
  }
  // The first "#" of the name so far, from the template or from the base part, takes the
  // number; a "#" of the extension never does.
  if (auto hash = name.find('#'); hash != std::string::npos) {
    name.replace(hash, 1, number);
  } else {
    name.append(number);
  }
  name.append(ext);
}

std::string sampleText(std::string_view name, std::string_view comboText, std::string_view ext) {
  // Stays empty for "0" or a text not listed below. "pic" with "3" and "jpg" previews as
  // "pic001.jpg".
  std::string_view digits;
  if (comboText == "1") digits = "1";
  if (comboText == "2") digits = "01";
  if (comboText == "3") digits = "001";
  if (comboText == "4") digits = "0001";
  std::string caption;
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
  // The comparison is by content, so a name field holding "*" is refused too when its text equals
  // the extension field.
  if (text.find('*') != std::string_view::npos && text == extText) return false;
  for (char c : std::string_view("\"<>|")) {
    if (text.find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<NamePair> splitline(std::string_view line) {
  // The first separator decides: "a > b > c" gives "a" and "b > c".
  auto at = line.find(text::kSeparator);
  if (at == std::string_view::npos) return std::nullopt;
  return NamePair{line.substr(0, at), line.substr(at + text::kSeparator.size())};
}

std::string joinLine(std::string_view left, std::string_view right) {
  std::string line;
  line.reserve(left.size() + text::kSeparator.size() + right.size());
  line.append(left).append(text::kSeparator).append(right);
  return line;
}

std::string joined(std::initializer_list<std::string_view> pieces) {
  // The sizes are added up first so that the string need not grow while the pieces are appended.
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string whole;
  whole.reserve(size);
  for (std::string_view piece : pieces) whole.append(piece);
  return whole;
}

std::string batchPath(std::string_view dirPath) {
  std::string path(dirPath);
  // An empty path becomes "/"; testing for it first keeps back() from being called on an empty
  // string.
  if (path.empty() || path.back() != text::kDirSep) path += text::kDirSep;
  return path;
}

std::string showpathCaption(std::string_view path) {
  constexpr std::size_t kShown = 20;
  // A path of 20 bytes or fewer keeps its capitals.
  if (path.size() <= kShown) return std::string(path);
  std::string lower = lowerAscii(path);
  // The blank goes after the 20th byte, moved on past the rest of a UTF-8 sequence so a
  // non-ASCII letter is never split in two.
  std::size_t at = kShown;
  while (at < lower.size() && (static_cast<unsigned char>(lower[at]) & 0xC0) == 0x80) ++at;
  // When the 20th byte belongs to the last character, the end has been reached and no blank is
  // added.
  if (at < lower.size()) lower.insert(lower.begin() + static_cast<std::ptrdiff_t>(at), ' ');
  return lower;
}

// "/tmp/list" becomes "/tmp/LIST.und" and "/tmp/list.und" becomes "/tmp/LIST.UND"; the folder part
// keeps its case.
std::string undoFileName(std::string_view chosen) {
  auto slash = chosen.rfind(text::kDirSep);
  std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string name(chosen.substr(0, fileStart));
  std::string file = upperCase(chosen.substr(fileStart));
  name += file;
  // The size test has to come first: for a file name shorter than the extension the subtraction
  // would wrap around.
  bool hasExt = file.size() >= text::kUndExtUpper.size() &&
                file.compare(file.size() - text::kUndExtUpper.size(), std::string::npos,
                             text::kUndExtUpper) == 0;
  if (!hasExt) name += text::kUndExtLower;
  return name;
}

// The parts form a stack that ".." pops. "/a/./b//../c" pushes a and b, pops b, pushes c and gives
// "/a/c".
std::string normalizedPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = std::min(path.find('/'), path.size());
    std::string_view part = path.substr(0, end);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    // The last part may have no "/" after it, and remove_prefix() must not go past the end.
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
  if (firstLine.starts_with('/')) return std::string(firstLine);
  std::size_t slash = undoFile.find_last_of('/');
  std::string folder(slash == std::string_view::npos ? std::string_view(".")
                                                     : undoFile.substr(0, slash + 1));
  // "/a/b/list.und" with "../c" makes "/a/b//../c", which ends up as "/a/c/"; normalizedPath()
  // skips the empty part between the doubled "/".
  return batchPath(normalizedPath(folder + "/" + std::string(firstLine)));
}

namespace {
// Shared by the test in shownAsIs() and the output of shownName(), so the mark looked for is the
// mark written.
constexpr std::string_view kEscape = "\\x";
}  // namespace

bool shownAsIs(std::string_view name) {
  if (name.find(kEscape) != std::string_view::npos) return false;
  for (std::size_t at = 0; at < name.size();) {
    // nextCodePoint() moves `at` on, which is why the loop has no step of its own.
    if (nextCodePoint(name, at) == kNotUtf8) return false;
  }
  return true;
}

std::string shownName(std::string_view name) {
  if (shownAsIs(name)) return std::string(name);

  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size() + 8);
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    if (nextCodePoint(name, at) == kNotUtf8) {
      // Byte 0xE9 splits into 14 and 9, which pick "E" and "9" from kHex.
      const auto byte = static_cast<unsigned char>(name[start]);
      shown.append(kEscape).append(1, kHex[byte >> 4]).append(1, kHex[byte & 0x0F]);
    } else if (name[start] == '\\') {
      shown.append("\\\\");
    } else {
      shown.append(name.substr(start, at - start));
    }
  }
  return shown;
}

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A string_view is searched over its full length, so a NUL in the middle is found.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isLineSafeName(std::string_view name) {
  for (char c : name) {
    if (c == '\r' || c == '\n') return false;
  }
  // A "> " at the start needs no test: "a" joined to "> b" gives "a > > b", which still splits
  // after "a".
  return name.find(text::kSeparator) == std::string_view::npos &&
         !name.ends_with(text::kSeparator.substr(0, 2));
}

}  // namespace quorbix
