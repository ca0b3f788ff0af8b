// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/foresight.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <deque>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "batch/rulestep.h"
#include "rules/names.h"
#include "rules/texts.h"
#include "system/dirnames.h"
#include "system/mounts.h"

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

// Asks the directory itself: an entry looked up under its name with the letter case changed.
// Where the directory was listed, that name found although the listing does not hold it says
// the directory ignores case, whatever file the answer carries (exfat-fuse numbers a file
// anew under each spelling, so no inode tells), and the listing holding both spellings says
// it heeds case. Where it could only be searched, only the same file under both names tells,
// and a second hard link can look the same, so only a directory or a file with one link
// decides; otherwise the next name is tried.
bool ignoresCase(int dirfd, const std::vector<std::string>& names, bool listed,
                 bool& sameFileFound) {
  for (const std::string& name : names) {
    const std::string other = otherCase(name);
    if (other == name) continue;
    if (listed && std::find(names.begin(), names.end(), other) != names.end()) return false;
    struct stat entry, flipped;
    if (::fstatat(dirfd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (::fstatat(dirfd, other.c_str(), &flipped, AT_SYMLINK_NOFOLLOW) != 0) return false;
    sameFileFound = sameFile(entry, flipped);
    if (listed) return true;
    if (!sameFileFound) return false;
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
    auto pair = splitline(line);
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

// The finer reasons of a failure whose errno says less.
constexpr Outcome kTooLongUtf16{Failure::kTooLongUtf16, ENAMETOOLONG};

bool overUtf16Limit(std::string_view name, const DirSnapshot& dir) {
  // A name of no more bytes than the limit has no more units either.
  return dir.utf16Max > 0 && name.size() > static_cast<std::size_t>(dir.utf16Max) &&
         utf16Units(name) > static_cast<std::size_t>(dir.utf16Max);
}

// Whether looking `name` up fails as too long.
bool lookupRefuses(std::string_view name, const DirSnapshot& dir) {
  return dir.lookupRefusesLongNames && overUtf16Limit(name, dir);
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

// The names met during the replay, each under one slot however often it comes up, as the
// file system compares names; a slot tells whether the directory holds the name now and,
// if so, which entry gave it, under which spelling, and the marks of the file that has it.
// Slots are never removed: a rename changes two holders.
class NameTable {
 public:
  static constexpr int kAbsent = -2;
  static constexpr int kBeforeBatch = -1;
  // Marks of a file, which go with it when it is renamed.
  static constexpr std::uint8_t kLocked = 1;  // immutable or append-only
  static constexpr std::uint8_t kOthers = 2;  // someone else's

  NameTable(NameCase names, std::size_t size) : fold_(names.ignoresCase), caseFold_(names.fold) {
    std::size_t capacity = 16;
    while (capacity < 2 * size) capacity *= 2;
    places_.assign(capacity, Place{});
    slots_.reserve(size);
    if (fold_) spellings_.reserve(size);
  }

  // The slot of `name`, which must outlive the table.
  std::size_t slot(std::string_view name) {
    const std::string_view spelling = name;
    std::string folded;
    if (fold_) {
      folded = foldCase(name, caseFold_);
      name = folded;
    }
    // Open addressing over a table kept at most half full, eight bytes a place: a batch of
    // tens of thousands of names is looked up with no allocation per name. What a slot holds
    // lies together, so a look-up reaches it in one go.
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = places_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Place& place = places_[at];
      if (place.slotPlusOne == 0) {
        if (fold_) {
          name = folded_.emplace_back(std::move(folded));  // a deque never moves it
          spellings_.push_back(spelling);
        }
        slots_.push_back({name, kAbsent, 0});
        place = {static_cast<std::uint32_t>(slots_.size()), tag};
        if (2 * slots_.size() > places_.size()) grow();
        return slots_.size() - 1;
      }
      if (place.tag == tag && slots_[place.slotPlusOne - 1].name == name) {
        return place.slotPlusOne - 1;
      }
    }
  }
  // kAbsent, kBeforeBatch or the entry that gave the name.
  int& holder(std::size_t slot) { return slots_[slot].holder; }
  // The name as its holder spells it: as listed, or as the entry that gave it spelled it.
  // Where case is heeded, that is the name itself.
  std::string_view spelling(std::size_t slot) const {
    return fold_ ? spellings_[slot] : slots_[slot].name;
  }
  void respell(std::size_t slot, std::string_view spelling) {
    if (fold_) spellings_[slot] = spelling;
  }
  std::uint8_t& marks(std::size_t slot) { return slots_[slot].marks; }

 private:
  struct Place {
    std::uint32_t slotPlusOne = 0;  // 0: a free place
    std::uint32_t tag = 0;          // the high bits of the name's hash
  };
  struct Slot {
    std::string_view name;  // as the directory compares it
    int holder;
    std::uint8_t marks;
  };

  void grow() {
    places_.assign(places_.size() * 2, Place{});
    const std::size_t mask = places_.size() - 1;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      const std::size_t hash = std::hash<std::string_view>{}(slots_[slot].name);
      std::size_t at = hash & mask;
      while (places_[at].slotPlusOne != 0) at = (at + 1) & mask;
      places_[at] = {static_cast<std::uint32_t>(slot + 1), static_cast<std::uint32_t>(hash >> 32)};
    }
  }

  bool fold_;
  CaseFold caseFold_;
  std::deque<std::string> folded_;
  std::vector<Place> places_;
  std::vector<Slot> slots_;
  std::vector<std::string_view> spellings_;  // where case is ignored
};

// A bare name as long as a path cannot even be handed to the system.
bool tooLongForAPath(std::string_view name) { return name.size() >= PATH_MAX; }

// The system's side of one rename against the table, for an entry that passed the rule
// step's own checks: the checks in the order the rename primitive and the system make them,
// so the first failure found is the one the rename will get.
Outcome replayRename(const NamePair& pair, int entry, const DirSnapshot& dir, NameTable& table) {
  const std::string_view oldName = pair.oldName;
  const std::string_view newName = pair.newName;
  const auto limit = static_cast<std::size_t>(dir.nameMax);
  const auto fails = [](int err) { return outcomeOfErrno(err); };
  if (tooLongForAPath(oldName) || tooLongForAPath(newName)) return fails(ENAMETOOLONG);
  if (dir.searchErrno != 0) return fails(dir.searchErrno);
  const std::size_t oldSlot = table.slot(oldName);
  const int oldHolder = table.holder(oldSlot);
  if (oldName == newName) {
    // Nothing is renamed; it succeeds for a file that is there.
    if (oldName.size() > limit) return fails(ENAMETOOLONG);
    if (lookupRefuses(oldName, dir)) return kTooLongUtf16;
    return fails(oldHolder != NameTable::kAbsent ? 0 : ENOENT);
  }
  if (dir.writeErrno == EROFS) return fails(EROFS);
  if (oldName.size() > limit) return fails(ENAMETOOLONG);
  if (lookupRefuses(oldName, dir)) return kTooLongUtf16;
  if (oldHolder == NameTable::kAbsent) return fails(ENOENT);
  if (newName.size() > limit) return fails(ENAMETOOLONG);
  if (lookupRefuses(newName, dir)) return kTooLongUtf16;
  const std::size_t newSlot = table.slot(newName);  // may move the holders: no references kept
  const int newHolder = table.holder(newSlot);
  // A new name that differs from the old one in case only names the file itself where
  // the directory ignores case: that rename goes through. A name that an earlier entry gave
  // is the rule step's to tell.
  if (newHolder != NameTable::kAbsent && newSlot != oldSlot) {
    // Taken under a spelling that differs beyond ASCII letter case: the reason says that
    // the file system does not tell the two apart, as the names do not look alike.
    const bool otherCase = !equalIgnoringAsciiCase(table.spelling(newSlot), newName);
    return {otherCase ? Failure::kTakenInOtherCase : Failure::kTaken, EEXIST};
  }
  // The rename execution takes a taken new name for the file's own only where it differs
  // from the old one in ASCII letter case alone: one that differs beyond ASCII, although the
  // directory finds the file itself under it, is refused as taken.
  if (newSlot == oldSlot && !equalIgnoringAsciiCase(oldName, newName)) {
    return {Failure::kTakenInOtherCase, EEXIST};
  }
  // Where each spelling leads to a file numbered apart, a new name the directory holds as
  // spelled is taken as another file's, even by the file itself.
  if (newSlot == oldSlot && !dir.spellingsShareAFile && table.spelling(newSlot) == newName) {
    return {Failure::kTaken, EEXIST};
  }
  // Then the checks of the file's removal from its name: the permission to change the
  // directory (an immutable one refuses it with EPERM), an append-only directory, a sticky
  // one, and the file's own marks.
  if (dir.writeErrno != 0) {
    if (dir.writeErrno == EPERM && dir.dirLocked) return {Failure::kImmutable, EPERM};
    return fails(dir.writeErrno);
  }
  if (dir.dirLocked) return {Failure::kImmutable, EPERM};
  const std::uint8_t marks = table.marks(oldSlot);
  if (dir.ownFilesOnly && (marks & NameTable::kOthers) != 0) return {Failure::kSticky, EPERM};
  if ((marks & NameTable::kLocked) != 0) return {Failure::kImmutable, EPERM};
  // Last, the file system itself, which takes the new name or not.
  if (overUtf16Limit(newName, dir)) return {Failure::kTooLongUtf16, dir.refusedNameErrno};
  if (dir.asciiNamesOnly && !isAscii(newName)) {
    return {Failure::kNameRefused, dir.refusedNameErrno};
  }
  table.holder(oldSlot) = NameTable::kAbsent;
  table.holder(newSlot) = entry;
  table.respell(newSlot, newName);
  table.marks(oldSlot) = 0;
  table.marks(newSlot) = marks;
  return {};
}

// How the file system of the directory counts and compares names, from its type and, where
// it keeps names in UTF-16, from two lookups of names it cannot hold.
void readNameRules(int dirfd, DirSnapshot& snapshot) {
  struct stat st;
  if (::fstat(dirfd, &st) != 0) return;
  const std::string type = mountTypeOfDevice(st.st_dev);
  if (!storesUtf16Names(type)) return;
  snapshot.utf16Max = 255;
  const bool fusefat = type == "fuse.fusefat";
  // fusefat stores ASCII names only and refuses any other name, and any too long, with
  // EPERM.
  snapshot.asciiNamesOnly = fusefat;
  if (fusefat) snapshot.refusedNameErrno = EPERM;
  snapshot.caseFold =
      fusefat || type == "vfat" || type == "msdos" ? CaseFold::kAscii : CaseFold::kBmp;
  // FAT and exFAT ignore case whatever names they hold, and fusefat numbers a file anew
  // under each spelling, so that no lookup shows it.
  if (fusefat || type == "vfat" || type == "msdos" || type == "exfat" || type == "fuse.exfat" ||
      type == "fuseblk.exfat") {
    snapshot.ignoresCase = true;
  }
  if (snapshot.searchErrno != 0) return;  // every rename fails before any name is looked at
  const auto lookupErrno = [dirfd](const std::string& name) {
    struct stat probe;
    return ::fstatat(dirfd, name.c_str(), &probe, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  };
  // The bytes count as well only where a name of a byte more than the limit, in fewer units
  // than the UTF-16 limit, cannot even be looked up: lowntfs-3g refuses 256 bytes so, while
  // ntfs-3g and the kernel's drivers take 255 units of up to three bytes each.
  const long unitBytes = 3;
  if (snapshot.nameMax < unitBytes * snapshot.utf16Max) {
    const auto bytes = static_cast<std::size_t>(snapshot.nameMax) + 1;
    std::string probe;
    for (std::size_t i = 0; i < bytes / 3; ++i)
      probe += "\xE2\x82\xAC";  // U+20AC, one unit in three bytes
    probe.append(bytes % 3, 'a');
    if (lookupErrno(probe) != ENAMETOOLONG) snapshot.nameMax = std::numeric_limits<long>::max();
  } else {
    snapshot.nameMax = std::numeric_limits<long>::max();
  }
  snapshot.lookupRefusesLongNames =
      lookupErrno(std::string(static_cast<std::size_t>(snapshot.utf16Max) + 1, 'a')) ==
      ENAMETOOLONG;
}

constexpr std::uint64_t kLockAttributes = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

// Batches of more than this many lines have their files looked at by several threads.
constexpr std::size_t kLinesPerThread = 2048;
constexpr unsigned kMostThreads = 8;

// The marks of what decides whether a file may leave its name: the directory's own, read at
// once, and, where they matter, those of each file that the lines rename, read by threads of
// their own beside the listing of the directory, each over a slice of the lines. A statx
// costs a few microseconds, which for a batch of tens of thousands would take longer than
// the listing.
class MarksReader {
 public:
  MarksReader(int dirfd, std::span<const std::string> lines, DirSnapshot& snapshot)
      : dirfd_(dirfd), lines_(lines), me_(::geteuid()) {
    readDirectory(snapshot);
    // Where the directory may not be changed, every rename fails before a file's marks count.
    if (snapshot.searchErrno != 0 || snapshot.writeErrno != 0 || snapshot.dirLocked) return;
    others_ = snapshot.ownFilesOnly;
    if (!flagsAnswered_ && !others_) return;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const auto parts = static_cast<unsigned>(std::clamp<std::size_t>(
        lines.size() / kLinesPerThread, 1, std::min(hardware, kMostThreads)));
    found_.resize(parts);
    for (unsigned part = 0; part < parts; ++part) {
      if (parts > 1) {
        try {
          threads_.emplace_back(&MarksReader::lookAtSlice, this, part);
          continue;
        } catch (const std::system_error&) {
          // No thread to be had: in turn.
        }
      }
      look(part);
    }
  }
  ~MarksReader() { join(); }
  MarksReader(const MarksReader&) = delete;
  MarksReader& operator=(const MarksReader&) = delete;

  // Waits for the threads and hands their findings to `snapshot`.
  void finish(DirSnapshot& snapshot) {
    join();
    for (Found& part : found_) {
      std::move(part.locked.begin(), part.locked.end(), std::back_inserter(snapshot.lockedNames));
      std::move(part.others.begin(), part.others.end(), std::back_inserter(snapshot.othersFiles));
    }
    found_.clear();
  }

 private:
  struct Found {
    std::vector<std::string> locked;
    std::vector<std::string> others;
  };

  void readDirectory(DirSnapshot& snapshot) {
    mode_t mode = 0;
    uid_t owner = 0;
    struct statx st;
    if (::statx(dirfd_, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MODE | STATX_UID, &st) ==
        0) {
      mode = st.stx_mode;
      owner = st.stx_uid;
      // A file system that keeps no such marks (FAT, NTFS, most FUSE ones) says so in the
      // mask, and its files are not looked at for them.
      flagsAnswered_ = (st.stx_attributes_mask & kLockAttributes) != 0;
      snapshot.dirLocked = (st.stx_attributes & st.stx_attributes_mask & kLockAttributes) != 0;
    } else {
      // A kernel older than statx, or a sandbox that refuses it: the directory's flags as
      // chattr reads them, where the descriptor can be read; no file's own.
      struct stat plain;
      if (::fstat(dirfd_, &plain) != 0) return;
      mode = plain.st_mode;
      owner = plain.st_uid;
      int flags = 0;
      if (::ioctl(dirfd_, FS_IOC_GETFLAGS, &flags) == 0) {
        snapshot.dirLocked = (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      }
    }
    // Root may rename anyone's file in a sticky directory, and so may the directory's owner.
    snapshot.ownFilesOnly = (mode & S_ISVTX) != 0 && me_ != 0 && owner != me_;
  }

  // On a thread of its own, where nothing may be thrown: a slice whose memory ran out marks
  // nothing.
  void lookAtSlice(unsigned part) noexcept {
    try {
      look(part);
    } catch (...) {
      found_[part].locked.clear();
      found_[part].others.clear();
    }
  }

  void look(unsigned part) {
    const std::size_t begin = lines_.size() * part / found_.size();
    const std::size_t end = lines_.size() * (part + 1) / found_.size();
    const unsigned mask = others_ ? STATX_UID : STATX_TYPE;
    Found& found = found_[part];
    std::string name;
    for (std::size_t i = begin; i < end; ++i) {
      auto pair = splitline(lines_[i]);
      // An entry that keeps its name renames nothing, and a name that cannot be looked up
      // marks nothing.
      if (!pair || pair->oldName == pair->newName || !isPlainName(pair->oldName) ||
          tooLongForAPath(pair->oldName)) {
        continue;
      }
      name.assign(pair->oldName);
      struct statx st;
      if (::statx(dirfd_, name.c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) != 0) continue;
      if (flagsAnswered_ && (st.stx_attributes & st.stx_attributes_mask & kLockAttributes) != 0) {
        found.locked.push_back(name);
      }
      if (others_ && (st.stx_mask & STATX_UID) != 0 && st.stx_uid != me_) {
        found.others.push_back(name);
      }
    }
  }

  void join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  int dirfd_;
  std::span<const std::string> lines_;
  uid_t me_;
  bool flagsAnswered_ = false;
  bool others_ = false;
  std::vector<Found> found_;
  std::vector<std::thread> threads_;
};

}  // namespace

DirSnapshot takeSnapshot(const std::string& dir, std::span<const std::string> lines) {
  // The renames open the batch directory with O_PATH, which needs no read permission, and a
  // directory that they cannot open fails every entry with that errno. The snapshot reads
  // the directory where it may, to list it, and is otherwise opened as the renames open it.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
  MarksReader marks(dirfd, lines, snapshot);
  bool listed = false;
  if (auto names = listNames(dirfd)) {
    snapshot.names = std::move(*names);
    listed = true;
  } else if (snapshot.searchErrno == 0) {
    snapshot.names = probeNames(dirfd, lines);
  }
  // Where no name can be looked up every rename fails anyway, and each try would fail too.
  if (snapshot.searchErrno == 0) {
    snapshot.ignoresCase = ignoresCase(dirfd, snapshot.names, listed, snapshot.spellingsShareAFile);
  }
  readNameRules(dirfd, snapshot);
  marks.finish(snapshot);
  return snapshot;
}

std::vector<Outcome> foresee(std::span<const std::string> lines, const DirSnapshot& dir,
                             BatchKind kind) {
  std::vector<Outcome> outcomes(lines.size());
  RuleStep step(lines, kind, dir.nameCase());

  // Most old names are names of the directory: the table grows should there be more.
  NameTable table(dir.nameCase(), dir.names.size() + lines.size());
  for (const std::string& name : dir.names)
    table.holder(table.slot(name)) = NameTable::kBeforeBatch;
  for (const std::string& name : dir.lockedNames)
    table.marks(table.slot(name)) |= NameTable::kLocked;
  for (const std::string& name : dir.othersFiles)
    table.marks(table.slot(name)) |= NameTable::kOthers;

  for (std::uint32_t i : step.order()) {
    Outcome& outcome = outcomes[i];
    outcome = step.check(i);
    if (outcome) continue;
    if (dir.openErrno != 0) {
      outcome = outcomeOfErrno(dir.openErrno);
      continue;
    }
    outcome =
        step.answered(i, replayRename(*step.names().pair(i), static_cast<int>(i), dir, table));
    if (!outcome) step.renamed(i);
  }
  return outcomes;
}

}  // namespace quorbix
