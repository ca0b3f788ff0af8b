// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/dirnames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace quorbix {

int readDirNames(int dirfd, std::vector<std::string>& names) {
  // A descriptor of its own, opened through the caller's, so the caller's stays open and
  // keeps its position, and an O_PATH descriptor (a directory that can be searched but not
  // read) is listed wherever the permissions allow.
  int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int e = errno;
    ::close(fd);
    return e;
  }
  ::rewinddir(dir);
  int e = 0;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      e = errno;
      break;
    }
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return e;
}

}  // namespace quorbix
