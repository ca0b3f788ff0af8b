// SPDX-License-Identifier: GPL-3.0-or-later
#include "mounts.h"

#include <algorithm>
#include <array>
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

std::string mountOf(const std::vector<std::string>& mounts, std::string_view path) {
  std::string best = "/";
  for (const std::string& m : mounts) {
    if ((m == "/" || isIn(m, path)) && m.size() > best.size()) best = m;
  }
  return best;
}

}  // namespace quorbix
