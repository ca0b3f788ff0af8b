#include "names.h"

#include <iterator>

#include "texts.h"

namespace quorbix {

std::string spacedNumber(long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string plainNumber(long n) { return std::to_string(n); }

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

int digitProcedure(std::string_view comboText) {
  if (comboText == "0") return 0;
  if (comboText == "1") return 1;
  if (comboText == "2") return 2;
  if (comboText == "3") return 3;
  return 4;
}

void numberTextInto(std::string& out, int width, long position) {
  out.clear();
  if (width == 0) return;
  char digits[32];
  char* start = std::end(digits);
  unsigned long rest = position < 0 ? 0ul : static_cast<unsigned long>(position);
  do {
    *--start = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (std::end(digits) - start < width && start > digits) *--start = '0';
  out.assign(start, std::end(digits));
}

std::string numberText(int width, long position) {
  std::string out;
  numberTextInto(out, width, position);
  return out;
}

std::optional<Widening> widening(int width, bool templateHasStar, long selected) {
  if (templateHasStar) return std::nullopt;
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

void splitNameInto(std::string_view oldName, std::string_view extField, std::string& base,
                   std::string& ext) {
  if (!extField.empty()) {
    ext.clear();
    if (extField.find('.') == std::string_view::npos) ext += '.';
    ext.append(extField);
  } else if (auto last = oldName.rfind('.'); last != std::string_view::npos) {
    ext.assign(oldName.substr(last));
  } else {
    ext.clear();
  }
  base.assign(oldName.substr(0, oldName.find('.')));
}

SplitName splitName(std::string_view oldName, std::string_view extField) {
  SplitName parts;
  splitNameInto(oldName, extField, parts.base, parts.ext);
  return parts;
}

void buildNameInto(std::string& out, std::string_view tmpl, std::string_view base,
                   std::string_view number, std::string_view ext) {
  // The first "*" of the template takes the base part: the name is made of up to three
  // pieces, and the first "#" among them, wherever it came from, takes the number.
  std::string_view pieces[3] = {tmpl, {}, {}};
  std::size_t count = 1;
  if (auto star = tmpl.find('*'); star != std::string_view::npos) {
    pieces[0] = tmpl.substr(0, star);
    pieces[1] = base;
    pieces[2] = tmpl.substr(star + 1);
    count = 3;
  }
  out.clear();
  bool numbered = false;
  for (std::size_t k = 0; k < count; ++k) {
    std::string_view piece = pieces[k];
    auto hash = numbered ? std::string_view::npos : piece.find('#');
    if (hash == std::string_view::npos) {
      out.append(piece);
      continue;
    }
    out.append(piece.substr(0, hash)).append(number).append(piece.substr(hash + 1));
    numbered = true;
  }
  if (!numbered) out.append(number);
  out.append(ext);
}

std::string buildName(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext) {
  std::string name;
  buildNameInto(name, tmpl, base, number, ext);
  return name;
}

std::string sampleText(std::string_view name, std::string_view comboText, std::string_view ext) {
  std::string digits;
  if (comboText == "1") digits = "1";
  if (comboText == "2") digits = "01";
  if (comboText == "3") digits = "001";
  if (comboText == "4") digits = "0001";
  if (ext.empty()) return std::string(name) + digits + "*";
  std::string extPart =
      ext.find('.') != std::string_view::npos ? std::string(ext) : "." + std::string(ext);
  return (name.empty() ? std::string("*") : std::string(name)) + digits + extPart;
}

bool fieldAccepted(std::string_view text, std::string_view extText) {
  for (char c : std::string_view("\\/?:")) {
    if (text.find(c) != std::string_view::npos) return false;
  }
  if (text.find('*') != std::string_view::npos && text == extText) return false;
  for (char c : std::string_view("\"<>|")) {
    if (text.find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<NamePair> splitLine(std::string_view line) {
  auto at = line.find(text::kSeparator);
  if (at == std::string_view::npos) return std::nullopt;
  return NamePair{std::string(line.substr(0, at)),
                  std::string(line.substr(at + text::kSeparator.size()))};
}

void joinLineInto(std::string& out, std::string_view left, std::string_view right) {
  out.clear();
  out.append(left).append(text::kSeparator).append(right);
}

std::string joinLine(std::string_view left, std::string_view right) {
  std::string line;
  joinLineInto(line, left, right);
  return line;
}

std::string batchPath(std::string_view dirPath) {
  std::string path(dirPath);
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
  if (at < lower.size()) lower.insert(at, " ");
  return lower;
}

std::string undoFileName(std::string_view chosen) {
  auto slash = chosen.rfind(text::kDirSep);
  std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string name(chosen.substr(0, fileStart));
  std::string file = upperAscii(chosen.substr(fileStart));
  name += file;
  bool hasExt = file.size() >= text::kUndExtUpper.size() &&
                file.compare(file.size() - text::kUndExtUpper.size(), std::string::npos,
                             text::kUndExtUpper) == 0;
  if (!hasExt) name += text::kUndExtLower;
  return name;
}

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace quorbix
