// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming on the file systems people plug in: a FAT image through fusefat, and an NTFS image
// through ntfs-3g, once as ntfs-3g mounts it (names in the POSIX namespace, case kept apart)
// and once ignoring case as Windows does. Each image is made and mounted in the test's
// temporary directory and unmounted after the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "corefixture.h"
#include "fuseimage.h"
#include "shownamesform.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

struct FileSystem {
  const char* name;
  ImageKind kind;
  bool ignoresCase;
  bool listsLowerCase;  // lowntfs-3g with ignore_case shows every name lower-cased
  RenameMethod method;  // the one the batch directory settles on
};

void PrintTo(const FileSystem& fs, std::ostream* os) { *os << fs.name; }

const FileSystem kFileSystems[] = {
    {"fat", ImageKind::kFat, true, false, RenameMethod::kCheckedRename},
    {"ntfs", ImageKind::kNtfs, false, false, RenameMethod::kLinkUnlink},
    {"ntfs_ignoring_case", ImageKind::kNtfsIgnoringCase, true, true, RenameMethod::kLinkUnlink},
};

// The real steps, with the one step a test chooses made to fail.
class Steps : public detail::RenameSteps {
 public:
  // Fails the step from the temporary name to this name with EIO, when set.
  std::string failFromTempTo;

  int attempt(RenameMethod method, int dirfd, const char* from, const char* to) override {
    if (!failFromTempTo.empty() && std::string_view(from).starts_with(".quorbix-") &&
        failFromTempTo == to) {
      return EIO;
    }
    return RenameSteps::attempt(method, dirfd, from, to);
  }
};

class FuseFs : public ::testing::TestWithParam<FileSystem> {
 protected:
  void SetUp() override {
    if (!fuseAvailable()) {
      GTEST_SKIP() << "/dev/fuse is missing: the FAT and NTFS images cannot be mounted here";
    }
    image.emplace(home.path(), GetParam().kind);
    // FAT's root directory has a fixed number of entries; a directory below it grows.
    batch = image->mountPoint() + "/batch";
    ASSERT_EQ(::mkdir(batch.c_str(), 0755), 0) << std::strerror(errno);
    core.Form_Load();
  }

  // The names as a listing of the directory shows them.
  Lines shown(Lines names) const {
    if (GetParam().listsLowerCase) {
      for (auto& n : names) n = lowerAscii(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  Lines onDisk() const { return listDir(batch); }
  static std::string bytesOf(const std::string& name) {
    return "bytes of " + name + "\r\n" + std::string(3000, static_cast<char>(name.size()));
  }
  void make(const Lines& names) {
    for (const auto& n : names) writeFile(batch + "/" + n, bytesOf(n));
  }
  // The bytes of the file that the listing shows as `name`.
  std::string bytesShownAs(const std::string& name) const { return readFile(batch + "/" + name); }

  // Runs `lines` as one batch through the confirmation window's OK.
  void runBatch(const Lines& lines) {
    writeFile(home / "renlist", crlf(lines));
    core.state().path = batch + "/";
    core.frmShownames().cmdOk_Click();
  }

  TempDir home;
  std::optional<FuseImage> image;
  std::string batch;
  FakeWindows windows;
  PosixFileOps files;
  MainForm core{windows, windows, windows, files};
};

TEST_P(FuseFs, BatchAndItsUndoRestoreNamesAndBytes) {
  const Lines before = {"Report.TXT", "photo 1.jpg", "a.jpg", "IMG_0042.JPG",
                        "a long name, with commas and more letters than 8.3.jpeg"};
  const Lines after = {"Letter.TXT", "Holiday 01.jpg", "A.JPG", "holiday02.JPG", "x.jpeg"};
  make(before);
  Lines renlist;
  for (std::size_t i = 0; i < before.size(); ++i) renlist.push_back(before[i] + " > " + after[i]);
  runBatch(renlist);
  EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
  EXPECT_EQ(onDisk(), shown(after));
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(bytesShownAs(shown({after[i]})[0]), bytesOf(before[i])) << after[i];
  }

  core.cmdUndo_Click();
  ASSERT_TRUE(core.shownamesLoaded());
  core.frmShownames().cmdOk_Click();
  EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
  EXPECT_EQ(onDisk(), shown(before));
  for (const auto& n : before) EXPECT_EQ(bytesShownAs(shown({n})[0]), bytesOf(n)) << n;
}

// Renumbering through the Rename command, where the new name of each file is the old name of
// the next: the batch moves the far end of the chain first, whichever way it runs, and UNDO
// runs the chain back the other way. FAT has neither a no-replace rename nor hard links, so
// each rename there is a check followed by a plain rename.
TEST_P(FuseFs, RenumberingEitherWayAndItsUndoKeepEveryFilesBytes) {
  const struct {
    const char* name;
    Lines before;
    Lines after;  // the new name of each file of `before`
    Lines undolist;
  } rows[] = {
      {"up",
       {"0.txt", "1.txt", "2.txt", "3.txt"},
       {"1.txt", "2.txt", "3.txt", "4.txt"},
       {"4.txt > 3.txt", "3.txt > 2.txt", "2.txt > 1.txt", "1.txt > 0.txt"}},
      {"down",
       {"2.txt", "3.txt", "4.txt", "5.txt"},
       {"1.txt", "2.txt", "3.txt", "4.txt"},
       {"1.txt > 2.txt", "2.txt > 3.txt", "3.txt > 4.txt", "4.txt > 5.txt"}},
  };
  windows.dir = batch;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& n : onDisk()) ASSERT_EQ(::unlink((batch + "/" + n).c_str()), 0);
    make(row.before);
    windows.showFiles(onDisk(), row.before);
    windows.txtName = "#";
    windows.combo = "1";
    core.cmdRename_Click();
    ASSERT_TRUE(core.shownamesLoaded());
    EXPECT_EQ(windows.shownames->problems, Lines(row.before.size())) << "nothing marked";
    core.frmShownames().cmdOk_Click();
    EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
    EXPECT_EQ(onDisk(), shown(row.after));
    for (std::size_t i = 0; i < row.before.size(); ++i) {
      EXPECT_EQ(bytesShownAs(row.after[i]), bytesOf(row.before[i])) << row.after[i];
    }
    EXPECT_EQ(readFile(home / "undolist"), crlf(row.undolist));

    core.cmdUndo_Click();
    ASSERT_TRUE(core.shownamesLoaded());
    EXPECT_EQ(windows.shownames->problems, Lines(row.before.size())) << "nothing marked";
    core.frmShownames().cmdOk_Click();
    EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
    EXPECT_EQ(onDisk(), shown(row.before));
    for (const auto& n : row.before) EXPECT_EQ(bytesShownAs(n), bytesOf(n)) << n;
  }
}

TEST_P(FuseFs, TargetThatDiffersInCaseOnlyIsNeverReplaced) {
  make({"a.jpg", "b.jpg"});
  runBatch({"a.jpg > B.JPG"});
  if (GetParam().ignoresCase) {
    EXPECT_EQ(readFile(home / "unnameable"), "a.jpg > B.JPG\r\n");
    EXPECT_EQ(onDisk(), shown({"a.jpg", "b.jpg"}));
    EXPECT_EQ(bytesShownAs("a.jpg"), bytesOf("a.jpg"));
  } else {
    EXPECT_FALSE(fileExists(home / "unnameable"));
    EXPECT_EQ(onDisk(), shown({"B.JPG", "b.jpg"}));
    EXPECT_EQ(bytesShownAs("B.JPG"), bytesOf("a.jpg"));
  }
  EXPECT_EQ(bytesShownAs("b.jpg"), bytesOf("b.jpg"));

  // Where the file system keeps case apart, "b.jpg" is the name that is taken.
  const std::string taken = GetParam().ignoresCase ? "B.JPG" : "b.jpg";
  const std::string old = GetParam().ignoresCase ? "a.jpg" : "B.JPG";
  int fd = ::open(batch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Steps steps;
  RenameMethod method = RenameMethod::kNoReplaceFlag;
  EXPECT_EQ(detail::renameNoReplace(fd, old, taken, method, steps), EEXIST);
  EXPECT_EQ(detail::renameNoReplace(fd, old, "b.jpg", method, steps), EEXIST);
  ::close(fd);
  EXPECT_EQ(bytesShownAs("b.jpg"), bytesOf("b.jpg"));
  EXPECT_EQ(bytesShownAs(shown({old})[0]), bytesOf("a.jpg"));
}

TEST_P(FuseFs, CaseOnlyRenameLeavesNoTemporaryName) {
  make({"a.jpg", "b.jpg"});
  int fd = ::open(batch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Steps steps;
  RenameMethod method = RenameMethod::kNoReplaceFlag;
  EXPECT_EQ(detail::renameNoReplace(fd, "a.jpg", "A.JPG", method, steps), 0);
  EXPECT_EQ(method, GetParam().method);
  EXPECT_EQ(onDisk(), shown({"A.JPG", "b.jpg"}));
  EXPECT_EQ(bytesShownAs(shown({"A.JPG"})[0]), bytesOf("a.jpg"));

  // Its second step, from the temporary name to the new one, fails: the first is reversed.
  steps.failFromTempTo = "B.JPG";
  int result = detail::renameNoReplace(fd, "b.jpg", "B.JPG", method, steps);
  ::close(fd);
  if (GetParam().ignoresCase) {
    EXPECT_EQ(result, EIO);
    EXPECT_EQ(onDisk(), shown({"A.JPG", "b.jpg"})) << "no temporary name left";
    EXPECT_EQ(bytesShownAs("b.jpg"), bytesOf("b.jpg"));
  } else {
    EXPECT_EQ(result, 0) << "a rename of its own where case matters";
    EXPECT_EQ(onDisk(), shown({"A.JPG", "B.JPG"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Images, FuseFs, ::testing::ValuesIn(kFileSystems),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorbix::test
