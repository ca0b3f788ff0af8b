// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/mounts.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace quorbix {

namespace {

// File systems that the kernel or a desktop service makes up: processes, devices, kernel
// settings, control groups, and views of files kept elsewhere (the portal that hands files
// to sandboxed programs, software images). None of them is a place to rename the user's files.
constexpr std::string_view kPseudoTypes[] = {
    "anon_inodefs", "apparmorfs", "autofs",     "binder",      "binfmt_misc",   "bpf",
    "cgroup",       "cgroup2",    "configfs",   "cpuset",      "debugfs",       "devpts",
    "devtmpfs",     "efivarfs",   "fuse.lxcfs", "fuse.portal", "fuse.snapfuse", "fusectl",
    "hugetlbfs",    "mqueue",     "nfsd",       "nsfs",        "pipefs",        "proc",
    "pstore",       "rpc_pipefs", "securityfs", "selinuxfs",   "smackfs",       "sockfs",
    "squashfs",     "sysfs",      "tracefs",    "usbfs",       "xenfs"};

// Memory file systems: a drive unless mounted where the system keeps its run-time state.
constexpr std::string_view kMemoryTypes[] = {"tmpfs", "ramfs"};
constexpr std::string_view kSystemPlaces[] = {"/dev", "/proc", "/run", "/sys"};

bool isIn(std::string_view place, std::string_view point) {
  return point == place || (point.size() > place.size() && point.substr(0, place.size()) == place &&
                            point[place.size()] == '/');
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Drivers of FAT, exFAT and NTFS, as the kernel names them or as a FUSE subtype names them.
constexpr std::string_view kUtf16Types[] = {
    "vfat", "msdos", "exfat", "ntfs", "ntfs3", "fusefat", "ntfs-3g", "lowntfs-3g", "exfat-fuse"};

// The next field of `line` up to a blank, removed from it.
std::string_view nextField(std::string_view& line) {
  std::size_t blank = line.find(' ');
  std::string_view field = line.substr(0, blank);
  line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
  return field;
}

}  // namespace

bool holdsFiles(std::string_view type, std::string_view point) {
  if (std::ranges::find(kPseudoTypes, type) != std::end(kPseudoTypes)) return false;
  if (std::ranges::find(kMemoryTypes, type) != std::end(kMemoryTypes)) {
    return std::ranges::none_of(kSystemPlaces,
                                [&](std::string_view place) { return isIn(place, point); });
  }
  return true;
}

std::string unescapeMount(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string> parseMounts(std::string_view mounts) {
  std::set<std::string> points{"/"};
  while (!mounts.empty()) {
    std::size_t end = mounts.find('\n');
    std::string_view line = mounts.substr(0, end);
    mounts.remove_prefix(end == std::string_view::npos ? mounts.size() : end + 1);
    // device, mount point, type, options, ...: fields separated by one blank, the blanks
    // inside a field escaped.
    std::array<std::string_view, 3> fields;
    std::size_t found = 0;
    while (found < fields.size() && !line.empty()) {
      std::size_t blank = line.find(' ');
      fields[found++] = line.substr(0, blank);
      line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
    }
    if (found < fields.size()) continue;
    std::string point = unescapeMount(fields[1]);
    if (point.empty() || point.front() != '/') continue;
    if (holdsFiles(fields[2], point)) points.insert(std::move(point));
  }
  return {points.begin(), points.end()};
}

std::vector<std::string> listMounts() {
  std::ifstream in("/proc/self/mounts");
  std::ostringstream text;
  text << in.rdbuf();
  return parseMounts(text.str());
}

std::string mountTypeOf(std::string_view mountinfo, unsigned major, unsigned minor) {
  while (!mountinfo.empty()) {
    std::size_t end = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, end);
    mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
    // mount id, parent id, major:minor, root, mount point, options, optional fields ended
    // by a lone "-", then the type, the source and the file system's own options.
    nextField(line);
    nextField(line);
    std::string_view device = nextField(line);
    const std::size_t colon = device.find(':');
    if (colon == std::string_view::npos) continue;
    unsigned gotMajor = 0, gotMinor = 0;
    const char* first = device.data();
    const char* last = device.data() + device.size();
    auto [afterMajor, majorErr] = std::from_chars(first, first + colon, gotMajor);
    auto [afterMinor, minorErr] = std::from_chars(first + colon + 1, last, gotMinor);
    if (majorErr != std::errc() || afterMajor != first + colon || minorErr != std::errc() ||
        afterMinor != last || gotMajor != major || gotMinor != minor) {
      continue;
    }
    while (!line.empty() && nextField(line) != "-") {
    }
    std::string_view type = nextField(line);
    if (!type.empty()) return unescapeMount(type);
  }
  return {};
}

std::string mountTypeOfDevice(unsigned long long dev) {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return mountTypeOf(text.str(), ::major(dev), ::minor(dev));
}

bool storesUtf16Names(std::string_view type) {
  if (type == "fuseblk") return true;
  // A FUSE type carries its driver's name after the dot: "fuse.fusefat", "fuseblk.exfat".
  for (std::string_view fuse : {"fuse.", "fuseblk."}) {
    if (type.starts_with(fuse)) {
      type.remove_prefix(fuse.size());
      break;
    }
  }
  return std::ranges::find(kUtf16Types, type) != std::end(kUtf16Types);
}

std::string mountOf(const std::vector<std::string>& mounts, std::string_view path) {
  std::string best = "/";
  for (const std::string& m : mounts) {
    if ((m == "/" || isIn(m, path)) && m.size() > best.size()) best = m;
  }
  return best;
}

}  // namespace quorbix
