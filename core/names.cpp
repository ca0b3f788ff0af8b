#include "names.h"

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

std::string numberText(int width, long position) {
  if (width == 0) return {};
  std::string digits = plainNumber(position);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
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

SplitName splitName(std::string_view oldName, std::string_view extField) {
  SplitName parts;
  if (!extField.empty()) {
    parts.ext = extField.find('.') != std::string_view::npos ? std::string(extField)
                                                             : "." + std::string(extField);
  } else if (auto last = oldName.rfind('.'); last != std::string_view::npos) {
    parts.ext = std::string(oldName.substr(last));
  }
  parts.base = std::string(oldName.substr(0, oldName.find('.')));
  return parts;
}

namespace {
// Replaces the first `mark` of `s` by `with`; false when `s` holds no `mark`.
bool replaceFirst(std::string& s, char mark, std::string_view with) {
  auto at = s.find(mark);
  if (at == std::string::npos) return false;
  s.replace(at, 1, with);
  return true;
}
}  // namespace

std::string buildName(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext) {
  std::string name(tmpl);
  replaceFirst(name, '*', base);
  if (!replaceFirst(name, '#', number)) name += number;
  name += ext;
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

std::string joinLine(std::string_view left, std::string_view right) {
  std::string line;
  line.reserve(left.size() + text::kSeparator.size() + right.size());
  line.append(left).append(text::kSeparator).append(right);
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
