// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/dirlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

namespace {

// Turns the entries of one directory into the sorted name lists shown to the user. listFiles tests
// each entry's name first and asks the file system about it last, while listSubdirs keeps what
// resolves to a directory. Both finish in sortNoCase, which gets an order of positions from
// orderNoCase and then moves the strings into it. Case folding touches only A to Z, so the bytes
// of UTF-8 letters pass through unchanged whatever the locale.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match of one glob ("*" any run, "?" one byte), ignoring ASCII case.
bool globMatch(std::string_view glob, std::string_view name) {
  // starG and starN remember the last "*" and where its run ends, so a mismatch lengthens that run
  // by one byte and tries again. With "*ab" and "aab", "a" matches, "b" fails on the second "a",
  // the run grows to one byte, and "ab" then matches the rest.
  std::size_t g = 0, n = 0, starG = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (g < glob.size() && (glob[g] == '?' || lowerChar(glob[g]) == lowerChar(name[n]))) {
      ++g;
      ++n;
    } else if (g < glob.size() && glob[g] == '*') {
      starG = g++;
      starN = n;
    } else if (starG != std::string_view::npos) {
      g = starG + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool workingFileName(std::string_view name) {
  return std::ranges::find(text::kWorkingFiles, name) != text::kWorkingFiles.end();
}

// Whether the open directory `fd` is `home`: compared as files, so another spelling of the
// same directory (a link, a trailing "/") counts too.
bool isHome(int fd, const std::string& home) {
  struct stat dirStat, homeStat;
  // Inode numbers are unique only within one file system, so the device must agree too. An empty
  // home, or one that cannot be examined, counts as a different directory.
  return !home.empty() && ::fstat(fd, &dirStat) == 0 && ::stat(home.c_str(), &homeStat) == 0 &&
         dirStat.st_dev == homeStat.st_dev && dirStat.st_ino == homeStat.st_ino;
}

class Dir {
 public:
  explicit Dir(const std::string& path) : dir_(::opendir(path.c_str())) {
    // Throwing here means the destructor never runs, so closedir is not handed a null stream.
    if (dir_ == nullptr) throw FileError(text::kOpReadingDirectory, path, errno);
  }
  ~Dir() { ::closedir(dir_); }
  // A copy would close the same stream a second time.
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  DIR* get() { return dir_; }
  // The descriptor belongs to the stream; callers use it but must not close it.
  int fd() { return ::dirfd(dir_); }

 private:
  DIR* dir_;
};

}  // namespace

bool lessNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = lowerChar(a[i]), y = lowerChar(b[i]);
    // Compared as unsigned bytes, so that non-ASCII bytes sort after ASCII ones, just as the
    // string_view compares in orderNoCase do.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // A name that is a prefix of the other comes first: "ab" before "ABC".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names that differ only in case keep a fixed order
}

std::vector<std::size_t> orderNoCase(const std::vector<std::string_view>& names) {
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto less = [&](std::size_t a, std::size_t b) { return lessNoCase(names[a], names[b]); };
  if (std::is_sorted(order.begin(), order.end(), less)) return order;
  // Sorted on lower-cased copies made once, in one buffer, the names themselves breaking
  // ties: the order of lessNoCase at the speed of plain string compares.
  std::size_t total = 0;
  for (std::string_view name : names) total += name.size();
  std::string lowered;
  lowered.reserve(total);
  for (std::string_view name : names) {
    for (char c : name) lowered += lowerChar(c);
  }
  std::vector<std::string_view> keys(names.size());
  // at is the running offset into lowered: "Ab" and "c" give "abc", with keys at 0 (length 2) and
  // 2 (length 1). The views are taken only once lowered is complete, as growth could move its
  // buffer.
  for (std::size_t i = 0, at = 0; i < names.size(); at += names[i].size(), ++i) {
    keys[i] = std::string_view(lowered).substr(at, names[i].size());
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return names[a] < names[b];
  });
  return order;
}

void sortNoCase(std::vector<std::string>& names) {
  std::vector<std::string_view> views(names.begin(), names.end());
  const std::vector<std::size_t> order = orderNoCase(views);
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  // The views point into names, so the order must be finished before any string is moved out.
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  if (trim(pattern).empty()) return true;
  while (true) {
    auto semi = pattern.find(';');
    std::string_view glob = trim(pattern.substr(0, semi));
    if (!glob.empty()) {
      // For "*.*" and "README" this fails for want of a dot, and the retry below with "*"
      // succeeds.
      if (globMatch(glob, name)) return true;
      // As users of the pattern field know it, a trailing ".*" also matches no extension.
      if (glob.size() >= 2 && glob.substr(glob.size() - 2) == ".*" &&
          globMatch(glob.substr(0, glob.size() - 2), name)) {
        return true;
      }
    }
    if (semi == std::string_view::npos) return false;
    pattern.remove_prefix(semi + 1);
  }
}

std::vector<std::string> listFiles(const std::string& dir, std::string_view pattern,
                                   const std::string& home) {
  Dir d(dir);
  const bool inHome = isHome(d.fd(), home);
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    // Skips a stat for known directories; an entry of unknown type goes on to the check below.
    if (e->d_type == DT_DIR) continue;
    if (!isLineSafeName(name) || !matchesPattern(pattern, name)) continue;
    if (inHome && workingFileName(name)) continue;
    struct stat st;
    // A link is offered when it leads to a regular file; the link itself is what is renamed.
    if (::fstatat(d.fd(), e->d_name, &st, 0) != 0) continue;
    // Tests the owner's mode bit, not the current user's access: 0444 is dropped, 0644 stays. For
    // a link, these are the target's type and mode.
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) continue;
    names.emplace_back(name);
  }
  sortNoCase(names);
  return names;
}

std::vector<std::string> listSubdirs(const std::string& dir) {
  Dir d(dir);
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    // Links and unknown types may still be directories, which only the stat below can settle.
    if (e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    struct stat st;
    if (::fstatat(d.fd(), e->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
    names.emplace_back(name);
  }
  sortNoCase(names);
  return names;
}

}  // namespace quorbix
