// SPDX-License-Identifier: GPL-3.0-or-later
#include "foresight.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "batchorder.h"
#include "dirlist.h"
#include "names.h"
#include "texts.h"

#ifndef EXFAT_SUPER_MAGIC
#define EXFAT_SUPER_MAGIC 0x2011BAB0
#endif

namespace quorbix {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Without a name to try, the directory's own marks decide: a case-folding directory
// (ext4, f2fs, tmpfs) carries FS_CASEFOLD_FL, and FAT and exFAT always ignore case.
bool markedAsIgnoringCase(int dirfd) {
  int flags = 0;
  if (::ioctl(dirfd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0) return true;
  struct statfs fs;
  if (::fstatfs(dirfd, &fs) != 0) return false;
  return fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == EXFAT_SUPER_MAGIC;
}

// Looks up an entry under its name with the letter case changed: the same file under both
// names means the directory ignores case. A second hard link can look the same, so only a
// directory or a file with one link decides; otherwise the next name is tried.
bool ignoresCase(int dirfd, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::string other = upperAscii(name);
    if (other == name) other = lowerAscii(name);
    if (other == name) continue;
    struct stat entry, flipped;
    if (::fstatat(dirfd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (::fstatat(dirfd, other.c_str(), &flipped, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!sameFile(entry, flipped)) return false;
    if (S_ISDIR(entry.st_mode) || entry.st_nlink == 1) return true;
  }
  return markedAsIgnoringCase(dirfd);
}

// Every name in the directory; nothing when it cannot be read.
std::optional<std::vector<std::string>> listNames(int dirfd) {
  std::vector<std::string> names;
  if (readDirNames(dirfd, names) != 0) return std::nullopt;
  return names;
}

// The names of `lines` that the directory holds, each looked up once.
std::vector<std::string> probeNames(int dirfd, std::span<const std::string> lines) {
  std::vector<std::string> found;
  std::unordered_set<std::string> asked;
  for (const std::string& line : lines) {
    auto pair = splitLine(line);
    if (!pair) continue;
    for (std::string_view view : {pair->oldName, pair->newName}) {
      std::string name(view);
      if (!isPlainName(name) || !asked.insert(name).second) continue;
      struct stat st;
      if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) found.push_back(name);
    }
  }
  return found;
}

int accessErrno(int dirfd, int mode) {
  return ::faccessat(dirfd, ".", mode, AT_EACCESS) == 0 ? 0 : errno;
}

// The names met during the replay, each under one slot however often it comes up, as the
// file system compares names; a slot tells whether the directory holds the name now and,
// if so, which entry gave it. Slots are never removed: a rename changes two holders.
class NameTable {
 public:
  static constexpr int kAbsent = -2;
  static constexpr int kBeforeBatch = -1;

  NameTable(bool ignoresCase, std::size_t size) : fold_(ignoresCase) {
    std::size_t capacity = 16;
    while (capacity < 2 * size) capacity *= 2;
    places_.assign(capacity, Place{});
    names_.reserve(size);
    holders_.reserve(size);
  }

  // The slot of `name`, which must outlive the table.
  std::size_t slot(std::string_view name) {
    std::string folded;
    if (fold_) {
      folded = lowerAscii(name);
      name = folded;
    }
    // Open addressing over a table kept at most half full, eight bytes a place: a batch of
    // tens of thousands of names is looked up with no allocation per name.
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = places_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Place& place = places_[at];
      if (place.slotPlusOne == 0) {
        if (fold_) name = folded_.emplace_back(std::move(folded));  // a deque never moves it
        names_.push_back(name);
        holders_.push_back(kAbsent);
        place = {static_cast<std::uint32_t>(names_.size()), tag};
        if (2 * names_.size() > places_.size()) grow();
        return names_.size() - 1;
      }
      if (place.tag == tag && names_[place.slotPlusOne - 1] == name) return place.slotPlusOne - 1;
    }
  }
  // kAbsent, kBeforeBatch or the entry that gave the name.
  int& holder(std::size_t slot) { return holders_[slot]; }

 private:
  struct Place {
    std::uint32_t slotPlusOne = 0;  // 0: a free place
    std::uint32_t tag = 0;          // the high bits of the name's hash
  };

  void grow() {
    places_.assign(places_.size() * 2, Place{});
    const std::size_t mask = places_.size() - 1;
    for (std::size_t slot = 0; slot < names_.size(); ++slot) {
      const std::size_t hash = std::hash<std::string_view>{}(names_[slot]);
      std::size_t at = hash & mask;
      while (places_[at].slotPlusOne != 0) at = (at + 1) & mask;
      places_[at] = {static_cast<std::uint32_t>(slot + 1), static_cast<std::uint32_t>(hash >> 32)};
    }
  }

  bool fold_;
  std::deque<std::string> folded_;
  std::vector<Place> places_;
  std::vector<std::string_view> names_;
  std::vector<int> holders_;
};

// A bare name as long as a path cannot even be handed to the system.
bool tooLongForAPath(std::string_view name) { return name.size() >= PATH_MAX; }

// One rename against the table, with the checks in the order the rename primitive and the
// system make them, so the first failure found is the one the rename will get.
Foreseen replayRename(const NamePair& pair, int entry, const DirSnapshot& dir, NameTable& table,
                      std::unordered_set<std::string_view>& given) {
  const std::string_view oldName = pair.oldName;
  const std::string_view newName = pair.newName;
  const auto limit = static_cast<std::size_t>(dir.nameMax);
  // As the rename execution checks, before it tries the rename.
  if (oldName != newName && given.count(oldName) != 0) return {kRenamedInBatch};
  if (!isPlainName(oldName) || !isPlainName(newName)) return {EINVAL};
  if (tooLongForAPath(oldName) || tooLongForAPath(newName)) return {ENAMETOOLONG};
  if (dir.searchErrno != 0) return {dir.searchErrno};
  const std::size_t oldSlot = table.slot(oldName);
  const int oldHolder = table.holder(oldSlot);
  if (oldName == newName) {
    // Nothing is renamed; it succeeds for a file that is there.
    if (oldName.size() > limit) return {ENAMETOOLONG};
    return {oldHolder != NameTable::kAbsent ? 0 : ENOENT};
  }
  if (dir.writeErrno == EROFS) return {EROFS};
  if (oldName.size() > limit) return {ENAMETOOLONG};
  if (oldHolder == NameTable::kAbsent) return {ENOENT};
  if (newName.size() > limit) return {ENAMETOOLONG};
  const std::size_t newSlot = table.slot(newName);  // may move the holders: no references kept
  const int newHolder = table.holder(newSlot);
  // A new name that differs from the old one in case only names the file itself where
  // the directory ignores case: that rename goes through.
  if (newHolder != NameTable::kAbsent && newSlot != oldSlot) return {EEXIST, newHolder};
  if (dir.writeErrno != 0) return {dir.writeErrno};
  table.holder(oldSlot) = NameTable::kAbsent;
  table.holder(newSlot) = entry;
  given.insert(newName);
  return {};
}

}  // namespace

DirSnapshot takeSnapshot(const std::string& dir, std::span<const std::string> lines) {
  // The open of the batch directory for the renames: a directory that it cannot open
  // fails every entry of the batch with the same errno.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    DirSnapshot snapshot;
    snapshot.openErrno = errno;
    return snapshot;
  }
  DirSnapshot snapshot = snapshotOf(fd, lines);
  ::close(fd);
  return snapshot;
}

DirSnapshot snapshotOf(int dirfd, std::span<const std::string> lines) {
  DirSnapshot snapshot;
  errno = 0;
  long nameMax = ::fpathconf(dirfd, _PC_NAME_MAX);
  // No limit, or none that can be learnt: the system alone refuses a name then.
  snapshot.nameMax = nameMax > 0 ? nameMax : std::numeric_limits<long>::max();
  snapshot.searchErrno = accessErrno(dirfd, X_OK);
  snapshot.writeErrno = accessErrno(dirfd, W_OK);
  if (auto names = listNames(dirfd)) {
    snapshot.listed = true;
    snapshot.names = std::move(*names);
  } else if (snapshot.searchErrno == 0) {
    snapshot.names = probeNames(dirfd, lines);
  }
  // Where no name can be looked up every rename fails anyway, and each try would fail too.
  if (snapshot.searchErrno == 0) snapshot.ignoresCase = ignoresCase(dirfd, snapshot.names);
  return snapshot;
}

std::vector<Foreseen> foresee(std::span<const std::string> lines, const DirSnapshot& dir) {
  std::vector<Foreseen> outcomes(lines.size());
  // The pairs stay put for the whole replay: the table's keys view their names.
  std::vector<std::optional<NamePair>> pairs(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) pairs[i] = splitLine(lines[i]);

  // Most old names are names of the directory: the table grows should there be more.
  NameTable table(dir.ignoresCase, dir.names.size() + lines.size());
  for (const std::string& name : dir.names)
    table.holder(table.slot(name)) = NameTable::kBeforeBatch;

  // The names the batch has given, spelled exactly, as the rename execution keeps them.
  std::unordered_set<std::string_view> given;
  given.reserve(lines.size());
  for (std::uint32_t i : batchOrder(pairs)) {
    Foreseen& outcome = outcomes[i];
    if (!pairs[i]) {
      outcome.code = kNotAPair;
    } else if (!isLineSafeName(pairs[i]->newName)) {
      outcome.code = kNameNotAllowed;
    } else if (dir.openErrno != 0) {
      outcome.code = dir.openErrno;
    } else {
      outcome = replayRename(*pairs[i], static_cast<int>(i), dir, table, given);
    }
  }
  return outcomes;
}

std::string failureReason(std::string_view line, int code, bool byEarlierEntry) {
  auto pair = splitLine(line);
  const std::string oldName(pair ? pair->oldName : std::string_view());
  const std::string newName(pair ? pair->newName : std::string_view());
  switch (code) {
    case 0:
      return {};
    case kNotAPair:
      return std::string(text::kReasonNotAPair);
    case kNameNotAllowed:
      return std::string(text::kReasonNotAllowed);
    case kRenamedInBatch:
      return oldName + std::string(text::kReasonRenamedInBatch);
    case kMaybeCutOff:
      return std::string(text::kReasonMaybeCutOff);
    case EEXIST:
      if (byEarlierEntry) return newName + std::string(text::kReasonEarlierEntry);
      return std::string(text::kReasonExists) + newName + std::string(text::kReasonExistsEnd);
    case ENOENT:
      return oldName + std::string(text::kReasonGone);
    case EACCES:
      return std::string(text::kReasonPermission);
    case EPERM:
      return std::string(text::kReasonNotPermitted);
    case EROFS:
      return std::string(text::kReasonReadOnly);
    case ENAMETOOLONG:
      return std::string(text::kReasonTooLong);
    case EINVAL:
    case EILSEQ:
      return std::string(text::kReasonRefused);
    default:
      return std::string(text::kReasonSystem) + std::strerror(code);
  }
}

}  // namespace quorbix
