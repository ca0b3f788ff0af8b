// SPDX-License-Identifier: GPL-3.0-or-later
#include "foresight.h"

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

#include "batchorder.h"
#include "dirnames.h"
#include "mounts.h"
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

using CaseFold = DirSnapshot::CaseFold;
using Why = Foreseen::Why;

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at `at`, which is moved past it; an invalid byte, a
// sequence cut short, one too long for its value or a surrogate is kInvalid and moves by
// one byte, so that each such byte stands for itself.
char32_t nextCodePoint(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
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
    return kInvalid;
  }
  if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high) {
    ++at;
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kInvalid;
    }
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return cp;
}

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

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The case mappings of all of Unicode, whatever the user's locale; none where the C library
// lacks them, and then only ASCII letters fold.
locale_t unicodeCase() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

// `name` as a directory that ignores case compares it: each code point by its simple
// upper-case mapping, as far as `fold` reaches.
std::string foldCase(std::string_view name, CaseFold fold) {
  if (isAscii(name) || fold == CaseFold::kAscii || unicodeCase() == locale_t{}) {
    return upperAscii(name);
  }
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    char32_t cp = nextCodePoint(name, at);
    if (cp == kInvalid) {
      folded += name[start];
      continue;
    }
    if (fold == CaseFold::kUnicode || cp <= 0xFFFF) {
      cp = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), unicodeCase()));
    }
    appendUtf8(folded, cp);
  }
  return folded;
}

// The length of `name` in UTF-16 units, as FAT, exFAT and NTFS store it: a code point beyond
// the Basic Multilingual Plane takes two, and a byte that is not UTF-8 counts as one.
std::size_t utf16Units(std::string_view name) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < name.size();) {
    const char32_t cp = nextCodePoint(name, at);
    units += cp != kInvalid && cp > 0xFFFF ? 2 : 1;
  }
  return units;
}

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

  NameTable(bool ignoresCase, CaseFold caseFold, std::size_t size)
      : fold_(ignoresCase), caseFold_(caseFold) {
    std::size_t capacity = 16;
    while (capacity < 2 * size) capacity *= 2;
    places_.assign(capacity, Place{});
    names_.reserve(size);
    holders_.reserve(size);
    spellings_.reserve(size);
    marks_.reserve(size);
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
        spellings_.push_back(spelling);
        marks_.push_back(0);
        place = {static_cast<std::uint32_t>(names_.size()), tag};
        if (2 * names_.size() > places_.size()) grow();
        return names_.size() - 1;
      }
      if (place.tag == tag && names_[place.slotPlusOne - 1] == name) return place.slotPlusOne - 1;
    }
  }
  // kAbsent, kBeforeBatch or the entry that gave the name.
  int& holder(std::size_t slot) { return holders_[slot]; }
  // The name as its holder spells it: as listed, or as the entry that gave it spelled it.
  std::string_view& spelling(std::size_t slot) { return spellings_[slot]; }
  std::uint8_t& marks(std::size_t slot) { return marks_[slot]; }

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
  CaseFold caseFold_;
  std::deque<std::string> folded_;
  std::vector<Place> places_;
  std::vector<std::string_view> names_;
  std::vector<int> holders_;
  std::vector<std::string_view> spellings_;
  std::vector<std::uint8_t> marks_;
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
  const Foreseen tooLongUtf16{ENAMETOOLONG, -1, Why::kUtf16Length};
  if (oldName == newName) {
    // Nothing is renamed; it succeeds for a file that is there.
    if (oldName.size() > limit) return {ENAMETOOLONG};
    if (lookupRefuses(oldName, dir)) return tooLongUtf16;
    return {oldHolder != NameTable::kAbsent ? 0 : ENOENT};
  }
  if (dir.writeErrno == EROFS) return {EROFS};
  if (oldName.size() > limit) return {ENAMETOOLONG};
  if (lookupRefuses(oldName, dir)) return tooLongUtf16;
  if (oldHolder == NameTable::kAbsent) return {ENOENT};
  if (newName.size() > limit) return {ENAMETOOLONG};
  if (lookupRefuses(newName, dir)) return tooLongUtf16;
  const std::size_t newSlot = table.slot(newName);  // may move the holders: no references kept
  const int newHolder = table.holder(newSlot);
  // A new name that differs from the old one in case only names the file itself where
  // the directory ignores case: that rename goes through.
  if (newHolder != NameTable::kAbsent && newSlot != oldSlot) {
    // Taken under a spelling that differs beyond ASCII letter case: the reason says that
    // the file system does not tell the two apart, as the names do not look alike.
    const bool otherCase = !equalIgnoringAsciiCase(table.spelling(newSlot), newName);
    return {EEXIST, newHolder, otherCase ? Why::kOtherCase : Why::kPlain};
  }
  // The rename execution takes a taken new name for the file's own only where it differs
  // from the old one in ASCII letter case alone: one that differs beyond ASCII, although the
  // directory finds the file itself under it, is refused as taken.
  if (newSlot == oldSlot && !equalIgnoringAsciiCase(oldName, newName)) {
    return {EEXIST, oldHolder, Why::kOtherCase};
  }
  // Then the checks of the file's removal from its name: the permission to change the
  // directory (an immutable one refuses it with EPERM), an append-only directory, a sticky
  // one, and the file's own marks.
  if (dir.writeErrno != 0) {
    return {dir.writeErrno, -1,
            dir.writeErrno == EPERM && dir.dirLocked ? Why::kImmutable : Why::kPlain};
  }
  if (dir.dirLocked) return {EPERM, -1, Why::kImmutable};
  const std::uint8_t marks = table.marks(oldSlot);
  if (dir.ownFilesOnly && (marks & NameTable::kOthers) != 0) return {EPERM, -1, Why::kSticky};
  if ((marks & NameTable::kLocked) != 0) return {EPERM, -1, Why::kImmutable};
  // Last, the file system itself, which takes the new name or not.
  if (overUtf16Limit(newName, dir)) return {dir.refusedNameErrno, -1, Why::kUtf16Length};
  if (dir.asciiNamesOnly && !isAscii(newName)) {
    return {dir.refusedNameErrno, -1, Why::kNameRefused};
  }
  table.holder(oldSlot) = NameTable::kAbsent;
  table.holder(newSlot) = entry;
  table.spelling(newSlot) = newName;
  table.marks(oldSlot) = 0;
  table.marks(newSlot) = marks;
  given.insert(newName);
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
      auto pair = splitLine(lines_[i]);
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
  if (auto names = listNames(dirfd)) {
    snapshot.names = std::move(*names);
  } else if (snapshot.searchErrno == 0) {
    snapshot.names = probeNames(dirfd, lines);
  }
  // Where no name can be looked up every rename fails anyway, and each try would fail too.
  if (snapshot.searchErrno == 0) snapshot.ignoresCase = ignoresCase(dirfd, snapshot.names);
  readNameRules(dirfd, snapshot);
  marks.finish(snapshot);
  return snapshot;
}

std::vector<Foreseen> foresee(std::span<const std::string> lines, const DirSnapshot& dir) {
  std::vector<Foreseen> outcomes(lines.size());
  // The pairs stay put for the whole replay: the table's keys view their names.
  std::vector<std::optional<NamePair>> pairs(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) pairs[i] = splitLine(lines[i]);

  // Most old names are names of the directory: the table grows should there be more.
  NameTable table(dir.ignoresCase, dir.caseFold, dir.names.size() + lines.size());
  for (const std::string& name : dir.names)
    table.holder(table.slot(name)) = NameTable::kBeforeBatch;
  for (const std::string& name : dir.lockedNames)
    table.marks(table.slot(name)) |= NameTable::kLocked;
  for (const std::string& name : dir.othersFiles)
    table.marks(table.slot(name)) |= NameTable::kOthers;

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

std::string failureReason(std::string_view line, int code, bool byEarlierEntry, Foreseen::Why why) {
  auto pair = splitLine(line);
  const std::string_view oldName = pair ? pair->oldName : std::string_view();
  const std::string_view newName = pair ? pair->newName : std::string_view();
  if (code != 0) {
    switch (why) {
      case Why::kPlain:
        break;
      case Why::kSticky:
        return std::string(text::kReasonSticky);
      case Why::kImmutable:
        return std::string(text::kReasonImmutable);
      case Why::kUtf16Length:
        return std::string(text::kReasonTooLongUtf16);
      case Why::kOtherCase:
        return joined({text::kReasonExists, newName, text::kReasonExistsOtherCaseEnd});
      case Why::kNameRefused:
        return std::string(text::kReasonRefused);
    }
  }
  switch (code) {
    case 0:
      return {};
    case kNotAPair:
      return std::string(text::kReasonNotAPair);
    case kNameNotAllowed:
      return std::string(text::kReasonNotAllowed);
    case kRenamedInBatch:
      return joined({oldName, text::kReasonRenamedInBatch});
    case kMaybeCutOff:
      return std::string(text::kReasonMaybeCutOff);
    case kCaseNotKept:
      return std::string(text::kReasonCaseNotKept);
    case EEXIST:
      if (byEarlierEntry) return joined({newName, text::kReasonEarlierEntry});
      return joined({text::kReasonExists, newName, text::kReasonExistsEnd});
    case ENOENT:
      return joined({oldName, text::kReasonGone});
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
      return joined({text::kReasonSystem, std::strerror(code)});
  }
}

}  // namespace quorbix
