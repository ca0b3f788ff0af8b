// SPDX-License-Identifier: GPL-3.0-or-later
// A case-only rename on a file system that ignores case and makes it: the way through a
// temporary name, read back as done whether or not the directory can be listed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "corefixture.h"

namespace quorbix::test {
namespace {

// A directory that ignores case, played on one that keeps it apart: the file answers to
// "photo.jpg" and "PHOTO.JPG" alike, as two hard links of it. The step from the temporary
// name onto "PHOTO.JPG" is made as such a file system makes it: afterwards the file answers
// to both spellings again, and the temporary name is gone.
class CaseBlindSteps : public detail::RenameSteps {
 public:
  int attempt(RenameMethod method, int dirfd, const char* from, const char* to) override {
    const bool fromTemporary = std::string_view(from).starts_with(".quorbix-");
    if (fromTemporary && std::string_view(to) == "PHOTO.JPG") {
      ++madeOntoOwnSpelling;
      return ::renameat(dirfd, from, dirfd, "photo.jpg") == 0 ? 0 : errno;
    }
    return RenameSteps::attempt(method, dirfd, from, to);
  }
  int madeOntoOwnSpelling = 0;
};

// The rename, as the user "nobody" where the tests run as root so that a directory of mode
// 0300 really cannot be listed: its result, and the names left in the directory.
std::string renameToUpperCase(const std::string& home, const std::string& dir, bool listable) {
  if (!listable) {
    EXPECT_EQ(::chmod(dir.c_str(), 0300), 0);
    for (const std::string& path : {home, dir, dir + "/photo.jpg"}) {
      if (::chown(path.c_str(), 65534, 65534) != 0) return "chown: " + std::string(strerror(errno));
    }
  }
  auto body = [&] {
    int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "open: " + std::string(strerror(errno));
    CaseBlindSteps steps;
    RenameMethod method = RenameMethod::kNoReplaceFlag;
    const int result = detail::renameNoReplace(fd, "photo.jpg", "PHOTO.JPG", method, steps);
    ::close(fd);
    return std::to_string(result) + " after " + std::to_string(steps.madeOntoOwnSpelling);
  };
  const std::string said = listable || ::geteuid() != 0 ? body() : asNobody(body);
  EXPECT_EQ(::chmod(dir.c_str(), 0755), 0);
  return said;
}

TEST(CaseBlindDirectory, CaseOnlyRenameThroughTheTemporaryNameIsDone) {
  const struct {
    const char* name;
    bool listable;
  } rows[] = {
      {"directory that can be listed: the listing holds the new spelling", true},
      // No listing: both spellings lead to the one file, and the temporary name that gave
      // the new spelling is gone, so the old spelling cannot have stayed.
      {"directory that can be searched but not read: the lookups settle it", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir home;
    const std::string dir = home / "batch";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    writeFile(dir + "/photo.jpg", "jpeg");
    ASSERT_EQ(::link((dir + "/photo.jpg").c_str(), (dir + "/PHOTO.JPG").c_str()), 0);

    EXPECT_EQ(renameToUpperCase(home.path(), dir, row.listable), "0 after 1");
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"PHOTO.JPG", "photo.jpg"}))
        << "no temporary name is left";
    EXPECT_EQ(readFile(dir + "/PHOTO.JPG"), "jpeg");
  }
}

}  // namespace
}  // namespace quorbix::test
