// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/history.h"

#include <algorithm>
#include <cstdio>

#include "rules/namecase.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "rules/utf8.h"

namespace quorbix {

namespace {

constexpr std::size_t kLabelMax = 100;
// "YYYY-MM-DD HH.MM.SS " before the label.
constexpr std::string_view kStampShape = "dddd-dd-dd dd.dd.dd ";

bool unfitForFat(unsigned char c) {
  return c < 0x20 || c == 0x7f ||
         std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

bool stripSuffix(std::string_view& s, std::string_view suffix) {
  if (!s.ends_with(suffix)) return false;
  s.remove_suffix(suffix.size());
  return true;
}

}  // namespace

std::string historyDir(std::string_view stateBase) {
  return joined({stateBase, "/", text::kHistoryFolder});
}

std::string historyLabel(std::string_view batchDir) {
  while (!batchDir.empty() && batchDir.back() == '/') batchDir.remove_suffix(1);
  if (batchDir.empty()) return std::string(text::kHistoryRoot);
  const std::string_view last = batchDir.substr(batchDir.find_last_of('/') + 1);
  std::string label;
  label.reserve(last.size());
  for (std::size_t at = 0; at < last.size();) {
    const std::size_t start = at;
    const char32_t cp = nextCodePoint(last, at);
    if (cp == kNotUtf8 || (cp < 0x80 && unfitForFat(static_cast<unsigned char>(cp)))) {
      label += '_';
    } else {
      label.append(last.substr(start, at - start));
    }
  }
  if (label.size() > kLabelMax) {
    std::size_t cut = kLabelMax;
    // Back to the first byte of a UTF-8 character, so no character is cut in two.
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xc0) == 0x80) --cut;
    label.resize(cut);
  }
  // FAT drops dots and blanks at the end of a name, which would join ".und" to the label.
  while (!label.empty() && (label.back() == '.' || label.back() == ' ')) label.pop_back();
  if (label.empty()) return std::string(text::kHistoryNoLabel);
  return label;
}

std::string historyFileName(const std::tm& started, std::string_view label, int copy,
                            bool interrupted) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d.%02d.%02d ", started.tm_year + 1900,
                started.tm_mon + 1, started.tm_mday, started.tm_hour, started.tm_min,
                started.tm_sec);
  std::string name = stamp;
  name.append(label);
  if (copy > 1) name.append(" ").append(std::to_string(copy));
  if (interrupted) name.append(text::kHistoryInterrupted);
  name.append(text::kUndExtLower);
  return name;
}

std::optional<HistoryKind> historyKind(std::string_view name) {
  if (name.size() < kStampShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kStampShape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kStampShape[i] == 'd' ? !digit : name[i] != kStampShape[i]) return std::nullopt;
  }
  std::string_view rest = name.substr(kStampShape.size());
  if (!stripSuffix(rest, text::kUndExtLower)) return std::nullopt;
  HistoryKind kind = HistoryKind::kFinished;
  if (stripSuffix(rest, text::kHistoryInterrupted)) {
    kind = HistoryKind::kInterrupted;
  } else if (stripSuffix(rest, text::kHistoryOffered)) {
    kind = HistoryKind::kOffered;
  } else if (stripSuffix(rest, text::kHistoryStopped)) {
    kind = HistoryKind::kStopped;
  }
  // What is left is a label as historyLabel makes it, with or without a copy number: never
  // empty, no character FAT refuses, no dot or blank at the end. Its bytes need not be UTF-8,
  // as they were not before labels were made so.
  if (rest.empty() || rest.back() == '.' || rest.back() == ' ') return std::nullopt;
  for (char c : rest) {
    if (unfitForFat(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return kind;
}

std::string offeredHistoryName(std::string_view interruptedName) {
  std::string_view base = interruptedName;
  stripSuffix(base, text::kUndExtLower);
  stripSuffix(base, text::kHistoryInterrupted);
  return joined({base, text::kHistoryOffered, text::kUndExtLower});
}

std::string stoppedHistoryName(std::string_view finishedName) {
  std::string_view base = finishedName;
  stripSuffix(base, text::kUndExtLower);
  return joined({base, text::kHistoryStopped, text::kUndExtLower});
}

std::vector<std::string> historyToPrune(std::vector<HistoryEntry> entries, std::size_t kept) {
  std::vector<std::string> prune;
  // The file the batch has added is one of those kept.
  const std::size_t keep = kept == 0 ? 0 : kept - 1;
  if (entries.size() <= keep) return prune;
  std::sort(entries.begin(), entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
    return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
  });
  for (std::size_t i = 0; i < entries.size() - keep; ++i) prune.push_back(entries[i].name);
  return prune;
}

std::string_view undoDirProblem(std::string_view batchDir) {
  if (batchDir.find_first_of("\r\n") != std::string_view::npos) return text::kDirHoldsLineBreak;
  return {};
}

}  // namespace quorbix
