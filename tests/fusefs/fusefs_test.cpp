// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming on the file systems people plug in: a FAT image through fusefat, an NTFS image
// through ntfs-3g, once as ntfs-3g mounts it (names in the POSIX namespace, case kept apart)
// and once ignoring case as Windows does, and an exFAT stick through exfat-fuse. Each image is
// made and mounted in the test's temporary directory and unmounted after the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "batch/foresight.h"
#include "batchrun.h"
#include "corefixture.h"
#include "forms/shownamesform.h"
#include "fuseimage.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

struct FileSystem {
  const char* name;
  ImageKind kind;
  bool ignoresCase;
  // lowntfs-3g with ignore_case shows every name lower-cased, so a case-only rename cannot
  // be read back: it fails as not kept, the new case invisible to every program on the mount.
  bool listsLowerCase;
  RenameMethod method;  // the one the batch directory settles on
};

void PrintTo(const FileSystem& fs, std::ostream* os) { *os << fs.name; }

const FileSystem kFileSystems[] = {
    {"fat", ImageKind::kFat, true, false, RenameMethod::kReservedName},
    {"ntfs", ImageKind::kNtfs, false, false, RenameMethod::kLinkUnlink},
    {"ntfs_ignoring_case", ImageKind::kNtfsIgnoringCase, true, true, RenameMethod::kLinkUnlink},
    {"exfat", ImageKind::kExfat, true, false, RenameMethod::kReservedName},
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

class FuseFs : public CoreFixture, public ::testing::WithParamInterface<FileSystem> {
 protected:
  void SetUp() override {
    if (!fuseAvailable()) {
      GTEST_SKIP() << "/dev/fuse is missing: the FAT, NTFS and exFAT images cannot be mounted here";
    }
    // A container may show the device and still refuse it.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
      GTEST_SKIP() << "/dev/fuse cannot be opened (" << std::strerror(errno)
                   << "): the FAT, NTFS and exFAT images cannot be mounted here";
    }
    ::close(fuse);
    try {
      image.emplace(home.path(), GetParam().kind);
    } catch (const ImageUnavailable& e) {
      GTEST_SKIP() << e.what();
    }
    // FAT's root directory has a fixed number of entries; a directory below it grows.
    batch = image->mountPoint() + "/batch";
    ASSERT_EQ(::mkdir(batch.c_str(), 0755), 0) << std::strerror(errno);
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
  void runBatch(const Lines& lines) { session.runBatch(batch, lines); }

  // Unmounted before the session's home goes.
  std::optional<FuseImage> image;
  std::string batch;
};

TEST_P(FuseFs, BatchAndItsUndoRestoreNamesAndBytes) {
  const Lines before = {"Report.TXT", "photo 1.jpg", "a.jpg", "IMG_0042.JPG",
                        "a long name, with commas and more letters than 8.3.jpeg"};
  const Lines after = {"Letter.TXT", "Holiday 01.jpg", "A.JPG", "holiday02.JPG", "x.jpeg"};
  make(before);
  Lines renlist;
  for (std::size_t i = 0; i < before.size(); ++i) renlist.push_back(before[i] + " > " + after[i]);
  runBatch(renlist);
  if (GetParam().listsLowerCase) {
    EXPECT_EQ(readFile(home / "unnameable"), "a.jpg > A.JPG\r\n");
    ASSERT_NE(windows.unname, nullptr);
    EXPECT_EQ(windows.unname->reasons, Lines{std::string(text::kReasonCaseNotKept)});
    core.forms().frmUnname().cmdOk_Click();
  } else {
    EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
  }
  EXPECT_EQ(onDisk(), shown(after));
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(bytesShownAs(shown({after[i]})[0]), bytesOf(before[i])) << after[i];
  }

  core.cmdUndo_Click();
  ASSERT_TRUE(core.forms().shownamesLoaded());
  session.pressOk();
  EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
  EXPECT_EQ(onDisk(), shown(before));
  for (const auto& n : before) EXPECT_EQ(bytesShownAs(shown({n})[0]), bytesOf(n)) << n;
}

// Renumbering through the Rename command, where the new name of each file is the old name of
// the next. The batch runs as listed: renumbering down frees each name before the next file
// takes it, while renumbering up finds each new name but the last still taken. UNDO runs its
// chain back the other way, the far end first. FAT has neither a no-replace rename nor hard
// links, so each rename there reserves its new name first and then renames over that empty
// file.
TEST_P(FuseFs, RenumberingEitherWayAndItsUndoKeepEveryFilesBytes) {
  const struct {
    const char* name;
    Lines before;
    Lines after;   // the name each file of `before` has after the batch
    Lines failed;  // the lines of the batch that fail, as "unnameable" holds them
    Lines undolist;
  } rows[] = {
      {"up",
       {"0.txt", "1.txt", "2.txt", "3.txt"},
       {"0.txt", "1.txt", "2.txt", "4.txt"},
       {"0.txt > 1.txt", "1.txt > 2.txt", "2.txt > 3.txt"},
       {"4.txt > 3.txt"}},
      {"down",
       {"2.txt", "3.txt", "4.txt", "5.txt"},
       {"1.txt", "2.txt", "3.txt", "4.txt"},
       {},
       {"1.txt > 2.txt", "2.txt > 3.txt", "3.txt > 4.txt", "4.txt > 5.txt"}},
  };
  windows.dir = batch;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& n : onDisk()) ASSERT_EQ(::unlink((batch + "/" + n).c_str()), 0);
    make(row.before);
    session.showFiles(onDisk(), row.before);
    session.setFields("#", "", "1");
    session.pressRename();
    ASSERT_TRUE(core.forms().shownamesLoaded());
    // Each entry whose line will fail is marked with the reason.
    Lines marks;
    for (const std::string& line : windows.shownames->entries) {
      const std::string renlistLine = line.substr(text::kRenamePrefix.size());
      const bool fails =
          std::find(row.failed.begin(), row.failed.end(), renlistLine) != row.failed.end();
      marks.push_back(fails ? failureReason(renlistLine, outcomeOfErrno(EEXIST)) : "");
    }
    EXPECT_EQ(windows.shownames->problems, marks);
    session.pressOk();
    EXPECT_EQ(fileExists(home / "unnameable") ? readFile(home / "unnameable") : "",
              row.failed.empty() ? "" : crlf(row.failed));
    if (core.forms().unnameLoaded()) core.forms().frmUnname().cmdOk_Click();
    EXPECT_EQ(onDisk(), shown(row.after));
    for (std::size_t i = 0; i < row.before.size(); ++i) {
      EXPECT_EQ(bytesShownAs(row.after[i]), bytesOf(row.before[i])) << row.after[i];
    }
    EXPECT_EQ(readFile(home / "undolist"), crlf(row.undolist));

    core.cmdUndo_Click();
    ASSERT_TRUE(core.forms().shownamesLoaded());
    EXPECT_EQ(windows.shownames->problems, Lines(row.undolist.size())) << "nothing marked";
    session.pressOk();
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
  EXPECT_EQ(detail::renameNoReplace(fd, "a.jpg", "A.JPG", method, steps),
            GetParam().listsLowerCase ? kCaseNotKept : 0);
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

// The file list showed b1.txt, which is gone by the time the batch is listed. Where the drive
// ignores case, "b1.txt" is then the file that the first entry has just renamed to B1.txt: it
// is not renamed a second time, so nothing is named B2.txt and the batch's UNDO has one line.
// The marks before OK say as much.
TEST_P(FuseFs, OldNameInAnotherCaseIsTheFileJustRenamedAndNotRenamedTwice) {
  make({"a.txt"});
  const Lines lines = {"a.txt > B1.txt", "b1.txt > B2.txt"};
  const std::string reason =
      failureReason(lines[1], GetParam().ignoresCase ? renamedBy(0) : outcomeOfErrno(ENOENT));
  writeFile(home / "renlist", crlf(lines));
  session.setBatchDir(batch);
  core.forms().frmShownames();
  ASSERT_NE(windows.shownames, nullptr);
  EXPECT_EQ(windows.shownames->entries, (Lines{std::string(text::kRenamePrefix) + lines[0],
                                               std::string(text::kRenamePrefix) + lines[1]}));
  EXPECT_EQ(windows.shownames->problems, (Lines{"", reason}));

  session.pressOk();
  EXPECT_EQ(readFile(home / "unnameable"), crlf({lines[1]}));
  ASSERT_NE(windows.unname, nullptr);
  EXPECT_EQ(windows.unname->reasons, Lines{reason});
  core.forms().frmUnname().cmdOk_Click();
  EXPECT_EQ(onDisk(), shown({"B1.txt"}));
  EXPECT_EQ(bytesShownAs(shown({"B1.txt"})[0]), bytesOf("a.txt"));
  EXPECT_EQ(readFile(home / "undolist"), crlf({"B1.txt > a.txt"}));

  windows.yesNoAnswers = {Answer::Yes};
  core.cmdUndo_Click();
  ASSERT_FALSE(windows.boxes.empty());
  EXPECT_EQ(windows.boxes.back().prompt, text::kUndoQuestion);
  ASSERT_TRUE(core.forms().shownamesLoaded());
  EXPECT_EQ(windows.shownames->problems, Lines{""});
  session.pressOk();
  EXPECT_FALSE(fileExists(home / "unnameable")) << readFile(home / "unnameable");
  EXPECT_EQ(onDisk(), shown({"a.txt"}));
  EXPECT_EQ(bytesShownAs("a.txt"), bytesOf("a.txt"));
}

// A rename that fails once the new name is reserved (FAT) leaves no empty file under it.
TEST_P(FuseFs, FailedRenameLeavesNothingUnderTheNewName) {
  make({"a", "b"});
  runBatch({"gone > x", "a > b"});
  EXPECT_EQ(readFile(home / "unnameable"), "gone > x\r\na > b\r\n");
  EXPECT_EQ(onDisk(), shown({"a", "b"}));
  EXPECT_EQ(bytesShownAs("a"), bytesOf("a"));
  EXPECT_EQ(bytesShownAs("b"), bytesOf("b"));
}

// What two processes share for the race: a barrier to start each round together, another
// to end it, and what the creating one got in each round.
struct Race {
  static constexpr int kRounds = 200;
  pthread_barrier_t start;
  pthread_barrier_t end;
  int created[kRounds];  // 0, or the errno of the exclusive create
};

// Ends a child process however a test leaves, so that it never waits at a barrier for good.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() { end(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Waits for the child to end; its exit status, or -1.
  int wait() {
    int status = 0;
    pid_t pid = pid_;
    pid_ = -1;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Ends the child where it is, unless it has been waited for.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    (void)wait();
  }

 private:
  pid_t pid_;
};

// Another program creates, exclusively and with bytes of its own, the very name that a file
// is renamed to, at the same moment. Whichever comes first has the name: either the rename
// is made and the other program's create finds the name taken, or the rename fails as taken
// and the other program's file keeps its bytes. Never both, round after round.
TEST_P(FuseFs, RenameRacingAnExclusiveCreateNeverReplacesTheCreatedFile) {
  void* shared =
      ::mmap(nullptr, sizeof(Race), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED) << std::strerror(errno);
  Race* race = new (shared) Race{};
  pthread_barrierattr_t attr;
  ASSERT_EQ(pthread_barrierattr_init(&attr), 0);
  ASSERT_EQ(pthread_barrierattr_setpshared(&attr, PTHREAD_PROCESS_SHARED), 0);
  ASSERT_EQ(pthread_barrier_init(&race->start, &attr, 2), 0);
  ASSERT_EQ(pthread_barrier_init(&race->end, &attr, 2), 0);
  ASSERT_EQ(pthread_barrierattr_destroy(&attr), 0);
  const std::string target = batch + "/target";
  auto theirs = [](int round) {
    return "created by the other program in round " + std::to_string(round);
  };

  const pid_t other = ::fork();
  ASSERT_GE(other, 0) << std::strerror(errno);
  if (other == 0) {
    for (int round = 0; round < Race::kRounds; ++round) {
      pthread_barrier_wait(&race->start);
      int fd = ::open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
      int e = fd < 0 ? errno : 0;
      if (fd >= 0) {
        const std::string bytes = theirs(round);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) e = EIO;
        if (::close(fd) != 0 && e == 0) e = errno;
      }
      race->created[round] = e;
      pthread_barrier_wait(&race->end);
    }
    ::_exit(0);
  }

  Child child(other);
  PosixBatchDir dir(batch);
  int renamed = 0;
  int round = 0;
  for (; round < Race::kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string mine = bytesOf("src") + std::to_string(round);
    writeFile(batch + "/src", mine);
    pthread_barrier_wait(&race->start);
    const int result = dir.rename("src", "target");
    pthread_barrier_wait(&race->end);
    const int created = race->created[round];
    if (result == 0) {
      ++renamed;
      EXPECT_EQ(created, EEXIST) << "the other program's create after the rename";
      EXPECT_EQ(onDisk(), shown({"target"}));
      EXPECT_EQ(readFile(target), mine);
    } else {
      EXPECT_EQ(result, EEXIST) << std::strerror(result);
      EXPECT_EQ(created, 0) << std::strerror(created);
      EXPECT_EQ(onDisk(), shown({"src", "target"}));
      EXPECT_EQ(readFile(target), theirs(round)) << "the created file kept its bytes";
      EXPECT_EQ(readFile(batch + "/src"), mine);
    }
    for (const auto& name : onDisk()) ASSERT_EQ(::unlink((batch + "/" + name).c_str()), 0);
  }
  // After a failed round the other process still waits at a barrier, and is ended there.
  if (round == Race::kRounds) {
    EXPECT_EQ(child.wait(), 0);
  } else {
    child.end();
  }
  RecordProperty("renames_first", renamed);
  // The barriers are not destroyed: that would wait for a round that a process ended in the
  // middle never finishes. They hold nothing beyond the shared memory.
  EXPECT_EQ(::munmap(shared, sizeof(Race)), 0);
}

INSTANTIATE_TEST_SUITE_P(Images, FuseFs, ::testing::ValuesIn(kFileSystems),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorbix::test
