// SPDX-License-Identifier: GPL-3.0-or-later
// The rename primitive on real temporary directories: the methods a batch directory settles
// on and when it moves on, that none of them replaces a file, the way through a temporary
// name for a case-only rename and the reading back of such a rename, and a batch directory
// that may be searched and written but not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "batch/foresight.h"
#include "batchrun.h"
#include "corefixture.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;
// Files of a test: a name and its bytes; "" as bytes makes a second hard link to the file
// named before it.
using Files = std::vector<std::pair<std::string, std::string>>;

// The user the tests become, where they run as root, for permission bits to count.
constexpr uid_t kNobody = 65534;

std::string joined(const Lines& lines) {
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : " | ") + line;
  return out;
}

// Runs `body` as "nobody" where the tests run as root, after giving that user `paths`;
// otherwise as the user running the tests, who owns them already.
std::string asUnprivileged(const Lines& paths, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  for (const auto& path : paths) {
    if (::chown(path.c_str(), kNobody, kNobody) != 0) {
      return "chown " + path + ": " + std::strerror(errno);
    }
  }
  return asNobody(body);
}

void makeFiles(const std::string& dir, const Files& files) {
  std::string previous;
  for (const auto& [name, bytes] : files) {
    if (bytes.empty()) {
      ASSERT_EQ(::link((dir + "/" + previous).c_str(), (dir + "/" + name).c_str()), 0) << name;
    } else {
      writeFile(dir + "/" + name, bytes);
    }
    previous = name;
  }
}

// The batch directory "batch", made in `home`.
std::string batchDirIn(const TempDir& home) {
  const std::string dir = home / "batch";
  EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0) << dir;
  return dir;
}

// What the unprivileged user is given of a test: `home`, the batch directory and its files.
Lines handedOver(const TempDir& home, const std::string& dir, const Files& files) {
  Lines paths = {home.path(), dir};
  for (const auto& [name, bytes] : files) paths.push_back(dir + "/" + name);
  return paths;
}

// Every name of `dir` holds the bytes given beside it, and there are no others.
void expectHolding(const std::string& dir, const Files& files) {
  Lines names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listDir(dir), names);
  for (const auto& [name, bytes] : files) EXPECT_EQ(readFile(dir + "/" + name), bytes) << name;
}

// The two steps used where a file system refuses RENAME_NOREPLACE never replace a file either.
TEST(RenamePrimitive, LinkFallbackNeverReplaces) {
  TempDir dir;
  writeFile(dir / "a", "A");
  writeFile(dir / "b", "B");
  int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(detail::linkUnlinkRename(fd, "a", "b"), EEXIST);
  EXPECT_EQ(readFile(dir / "a"), "A");
  EXPECT_EQ(readFile(dir / "b"), "B");
  EXPECT_EQ(detail::linkUnlinkRename(fd, "a", "c"), 0);
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(detail::linkUnlinkRename(fd, "missing", "d"), ENOENT);
  EXPECT_EQ(renameNoReplace(fd, "b", "c"), EEXIST);
  EXPECT_EQ(renameNoReplace(fd, "b", "B"), 0) << "a case-only rename where case matters";
  EXPECT_EQ(renameNoReplace(fd, "missing", "missing"), ENOENT);

  // "x" and "X" as two names of one file look, to the primitive, like a case-only rename on
  // a file system that ignores case: it goes through a temporary name, the second step fails
  // because "X" is really there, and the first step is reversed, leaving no temporary name.
  writeFile(dir / "x", "X");
  ASSERT_EQ(::link((dir / "x").c_str(), (dir / "X").c_str()), 0);
  EXPECT_EQ(renameNoReplace(fd, "x", "X"), EEXIST);
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"B", "X", "c", "x"}));
  ::close(fd);
}

// The errnos that move a batch directory on to the next method, and those that are a file's
// own failure and move nothing. A link's EPERM says "no hard links here" only for a file
// that protected hard links cannot have refused: the process's own, or any file for root.
TEST(RenameMethods, WhatFollowsAFailedAttempt) {
  using M = RenameMethod;
  constexpr bool kOwn = true;
  constexpr bool kOthers = false;
  struct Row {
    const char* name;
    M method;
    int err;
    bool ownFile;
    M next;
  } rows[] = {
      {"renameat2 worked", M::kNoReplaceFlag, 0, kOwn, M::kNoReplaceFlag},
      {"flag refused by the file system", M::kNoReplaceFlag, EINVAL, kOwn, M::kLinkUnlink},
      {"flag refused, someone else's file", M::kNoReplaceFlag, EINVAL, kOthers, M::kLinkUnlink},
      {"kernel without renameat2", M::kNoReplaceFlag, ENOSYS, kOwn, M::kLinkUnlink},
      {"flag not supported", M::kNoReplaceFlag, EOPNOTSUPP, kOwn, M::kLinkUnlink},
      {"renameat2: name taken", M::kNoReplaceFlag, EEXIST, kOwn, M::kNoReplaceFlag},
      {"renameat2: old file missing", M::kNoReplaceFlag, ENOENT, kOwn, M::kNoReplaceFlag},
      {"renameat2: not permitted, own file", M::kNoReplaceFlag, EPERM, kOwn, M::kNoReplaceFlag},
      {"renameat2: not permitted, someone else's file", M::kNoReplaceFlag, EPERM, kOthers,
       M::kNoReplaceFlag},
      {"renameat2: no access", M::kNoReplaceFlag, EACCES, kOwn, M::kNoReplaceFlag},
      {"renameat2: read-only", M::kNoReplaceFlag, EROFS, kOwn, M::kNoReplaceFlag},
      {"link worked", M::kLinkUnlink, 0, kOwn, M::kLinkUnlink},
      {"no hard links (FAT): EPERM for an own file", M::kLinkUnlink, EPERM, kOwn, M::kReservedName},
      {"EPERM for someone else's file: protected hard links", M::kLinkUnlink, EPERM, kOthers,
       M::kLinkUnlink},
      {"link not supported", M::kLinkUnlink, EOPNOTSUPP, kOwn, M::kReservedName},
      {"link not supported, someone else's file", M::kLinkUnlink, EOPNOTSUPP, kOthers,
       M::kReservedName},
      {"link not implemented, someone else's file", M::kLinkUnlink, ENOSYS, kOthers,
       M::kReservedName},
      {"link: name taken", M::kLinkUnlink, EEXIST, kOwn, M::kLinkUnlink},
      {"link: old file missing", M::kLinkUnlink, ENOENT, kOwn, M::kLinkUnlink},
      {"link: EINVAL is no reason to drop links", M::kLinkUnlink, EINVAL, kOwn, M::kLinkUnlink},
      {"link: no access", M::kLinkUnlink, EACCES, kOwn, M::kLinkUnlink},
      {"reserved name is the last", M::kReservedName, EPERM, kOwn, M::kReservedName},
      {"reserved name: nothing comes after it", M::kReservedName, EOPNOTSUPP, kOwn,
       M::kReservedName},
      {"reserved name: name taken", M::kReservedName, EEXIST, kOwn, M::kReservedName},
      {"reserved name: EINVAL", M::kReservedName, EINVAL, kOthers, M::kReservedName},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::methodAfter(row.method, row.err, row.ownFile), row.next);
  }
}

// A name as the attempts show it: the temporary name of a case-only rename as "TEMP".
std::string shownName(const char* name) {
  return std::string_view(name).starts_with(".quorbix-") ? "TEMP" : name;
}

// The real steps, where the file system lacks the methods a test names, as FAT does, and a
// record of every attempt as "method:from>to".
class LackingSteps : public detail::RenameSteps {
 public:
  std::map<RenameMethod, int> lacks;  // the errno a lacking method answers
  std::vector<std::string> attempts;

  int attempt(RenameMethod method, int dirfd, const char* from, const char* to) override {
    record(method, from, to);
    auto lacking = lacks.find(method);
    if (lacking != lacks.end()) return lacking->second;
    return RenameSteps::attempt(method, dirfd, from, to);
  }

 protected:
  void record(RenameMethod method, const char* from, const char* to) {
    attempts.push_back(std::to_string(static_cast<int>(method)) + ":" + shownName(from) + ">" +
                       shownName(to));
  }
};

TEST(RenameMethods, FoundOnceAndKeptByTheBatchDirectory) {
  TempDir dir;
  for (const char* n : {"a", "b", "c", "taken"}) writeFile(dir / n, n);
  LackingSteps fat;
  fat.lacks = {{RenameMethod::kNoReplaceFlag, EINVAL}, {RenameMethod::kLinkUnlink, EPERM}};
  {
    PosixBatchDir batch(dir.path(), fat);
    EXPECT_EQ(batch.rename("a", "a2"), 0);
    EXPECT_EQ(batch.rename("b", "taken"), EEXIST);
    EXPECT_EQ(batch.rename("c", "c2"), 0);
  }
  EXPECT_EQ(fat.attempts, (Lines{"0:a>a2", "1:a>a2", "2:a>a2", "2:b>taken", "2:c>c2"}));
  EXPECT_EQ(listDir(dir.path()), (Lines{"a2", "b", "c2", "taken"}));
  EXPECT_EQ(readFile(dir / "taken"), "taken");

  // A file's own failure decides nothing: the next file tries the same method again. A new
  // batch directory starts again from the best method.
  LackingSteps ntfs;
  ntfs.lacks = {{RenameMethod::kNoReplaceFlag, EINVAL}};
  {
    PosixBatchDir batch(dir.path(), ntfs);
    EXPECT_EQ(batch.rename("missing", "m2"), ENOENT);
    EXPECT_EQ(batch.rename("b", "b2"), 0);
    EXPECT_EQ(batch.rename("b2", "b3"), 0);
  }
  EXPECT_EQ(ntfs.attempts, (Lines{"0:missing>m2", "1:missing>m2", "1:b>b2", "1:b2>b3"}));
  LackingSteps none;
  {
    PosixBatchDir batch(dir.path(), none);
    EXPECT_EQ(batch.rename("missing", "m2"), ENOENT);
    EXPECT_EQ(batch.rename("b3", "b4"), 0);
  }
  EXPECT_EQ(none.attempts, (Lines{"0:missing>m2", "0:b3>b4"}));
}

// Protected hard links refuse a link to a file of someone else's that the process may
// neither read nor write, with the EPERM of a file system without hard links. That file
// fails; the batch directory keeps the link method, and the next file is linked as before.
TEST(RenameMethods, ProtectedHardLinkRefusalIsThatFilesOwnFailure) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's here";
  if (readFile("/proc/sys/fs/protected_hardlinks") != "1\n") {
    GTEST_SKIP() << "fs.protected_hardlinks is not 1: a link to another user's file is allowed";
  }
  TempDir home;
  const std::string dir = batchDirIn(home);
  writeFile(dir + "/theirs", "root's");
  ASSERT_EQ(::chmod((dir + "/theirs").c_str(), 0600), 0);
  writeFile(dir + "/mine", "nobody's");
  const std::string said = asUnprivileged({home.path(), dir, dir + "/mine"}, [&] {
    LackingSteps ntfs;
    ntfs.lacks = {{RenameMethod::kNoReplaceFlag, EINVAL}};
    PosixBatchDir batch(dir, ntfs);
    const int theirs = batch.rename("theirs", "t2");
    const int mine = batch.rename("mine", "m2");
    return std::to_string(theirs) + ", " + std::to_string(mine) + ": " + joined(ntfs.attempts);
  });
  EXPECT_EQ(said, std::to_string(EPERM) + ", 0: 0:theirs>t2 | 1:theirs>t2 | 1:mine>m2");
  expectHolding(dir, {{"m2", "nobody's"}, {"theirs", "root's"}});
}

struct ReservedRow {
  const char* name;
  std::string from, to;
  int result;
  Lines after;
};

// The reserved name never replaces anything either, whatever holds the new name, and a
// rename that fails once its reservation is made leaves no empty file behind. Every row
// starts from a = "A" (mode 0640), b = "B", a dangling link and a directory holding a file.
TEST(RenameMethods, ReservedNameNeverReplaces) {
  const std::string tooLong(300, 'n');
  const Lines untouched = {"a", "b", "dangling", "sub"};
  const ReservedRow rows[] = {
      {"free name", "a", "c", 0, {"b", "c", "dangling", "sub"}},
      {"name taken by a file", "a", "b", EEXIST, untouched},
      {"dangling link at the new name", "a", "dangling", EEXIST, untouched},
      {"directory at the new name", "a", "sub", EEXIST, untouched},
      {"old file missing: the reservation removed", "missing", "d", ENOENT, untouched},
      {"new name too long", "a", tooLong, ENAMETOOLONG, untouched},
      {"old name too long: the reservation removed", tooLong, "d", ENAMETOOLONG, untouched},
      {"a directory takes the place of an empty folder made for it",
       "sub",
       "d",
       0,
       {"a", "b", "d", "dangling"}},
      {"a link is renamed itself", "dangling", "d", 0, {"a", "b", "d", "sub"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writeFile(dir / "a", "A");
    ASSERT_EQ(::chmod((dir / "a").c_str(), 0640), 0);
    writeFile(dir / "b", "B");
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    writeFile(dir / "sub/inner", "I");
    // As a batch directory is open: with O_PATH.
    int fd = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(detail::reservedRename(fd, row.from.c_str(), row.to.c_str()), row.result);
    ::close(fd);

    EXPECT_EQ(listDir(dir.path()), row.after);
    const std::string a = row.result == 0 && row.from == "a" ? row.to : "a";
    EXPECT_EQ(readFile(dir / a), "A");
    struct stat st;
    ASSERT_EQ(::stat((dir / a).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file under the name, not the reservation";
    EXPECT_EQ(readFile(dir / "b"), "B");
    const std::string sub = row.result == 0 && row.from == "sub" ? row.to : "sub";
    EXPECT_EQ(listDir(dir / sub), Lines{"inner"});
    const std::string link = row.result == 0 && row.from == "dangling" ? row.to : "dangling";
    char target[32] = {};
    ASSERT_GT(::readlink((dir / link).c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "nowhere") << "the link was not followed";
  }
}

// What a file system may do wrong with a case-only rename, made here on a directory that
// tells case apart: report a step done that it did not make.
enum class CaseFault {
  kNone,
  kKeepsOldSpelling,    // a rename to another case of the same name, as if onto the file itself
  kLeavesTemporaryName  // the step from the temporary name to the new name
};

class FaultySteps : public LackingSteps {
 public:
  FaultySteps(CaseFault fault, std::string newName) : fault_(fault), newName_(std::move(newName)) {}

  int attempt(RenameMethod method, int dirfd, const char* from, const char* to) override {
    const std::string f = from, t = to;
    const bool keeps =
        fault_ == CaseFault::kKeepsOldSpelling && f != t && lowerAscii(f) == lowerAscii(t);
    const bool leaves =
        fault_ == CaseFault::kLeavesTemporaryName && shownName(from) == "TEMP" && t == newName_;
    if (!keeps && !leaves) return LackingSteps::attempt(method, dirfd, from, to);
    record(method, from, to);
    return 0;
  }

 private:
  CaseFault fault_;
  std::string newName_;
};

struct CaseRow {
  const char* name;
  Files files;
  CaseFault fault;
  bool listable;  // otherwise mode 0300: searched and written, not read
  int result;
  Lines attempts;
  Files after;
};

// A case-only rename reported done is read back: from a listing, or where the directory
// cannot be listed from lookups of its spellings. A name on disk other than the new name
// byte for byte fails as kCaseNotKept, and the file is under its old name again. A second
// hard link stands in for the new spelling, under which a file system that ignores case
// finds the file itself.
TEST(CaseCheck, CaseOnlyRenameIsReadBack) {
  const Lines viaTemp = {"0:a.jpg>A.JPG", "0:a.jpg>TEMP", "0:TEMP>A.JPG", "0:TEMP>a.jpg"};
  const Files bothSpellings = {{"a.jpg", "a"}, {"A.JPG", ""}};
  const Files bothKept = {{"A.JPG", "a"}, {"a.jpg", "a"}};
  const Files lower = {{"a.jpg", "a"}};
  const Files upper = {{"A.JPG", "a"}};
  const Lines oneStep = {"0:a.jpg>A.JPG"};
  constexpr bool kListable = true;
  constexpr bool kUnlistable = false;
  const CaseRow rows[] = {
      {"case told apart", lower, CaseFault::kNone, kListable, 0, oneStep, upper},
      {"case told apart, directory that cannot be listed", lower, CaseFault::kNone, kUnlistable, 0,
       oneStep, upper},
      {"old spelling kept", lower, CaseFault::kKeepsOldSpelling, kListable, kCaseNotKept, oneStep,
       lower},
      {"old spelling kept, directory that cannot be listed", lower, CaseFault::kKeepsOldSpelling,
       kUnlistable, kCaseNotKept, oneStep, lower},
      // Where both spellings find the file, lookups cannot tell which one the directory
      // holds: a rename in one step onto a name the file already answered to is not done.
      {"old spelling kept where both spellings find the file, directory that cannot be listed",
       bothSpellings, CaseFault::kKeepsOldSpelling, kUnlistable, kCaseNotKept, oneStep, bothKept},
      {"temporary name left: renamed back", bothSpellings, CaseFault::kLeavesTemporaryName,
       kListable, kCaseNotKept, viaTemp, bothKept},
      {"temporary name left, directory that cannot be listed: renamed back", bothSpellings,
       CaseFault::kLeavesTemporaryName, kUnlistable, kCaseNotKept, viaTemp, bothKept},
      // Without a listing, two files numbered apart may be one file under two spellings or
      // two files: it cannot be told, so the name counts as taken and nothing is tried.
      {"two files, directory that cannot be listed: taken, no temporary name",
       {{"a.jpg", "a"}, {"A.JPG", "A"}},
       CaseFault::kNone,
       kUnlistable,
       EEXIST,
       oneStep,
       {{"A.JPG", "A"}, {"a.jpg", "a"}}},
      // One file under both spellings needs no listing: the way through the temporary name
      // is taken, its second step finds the new name really taken, and the first is reversed.
      {"one file under both spellings, directory that cannot be listed", bothSpellings,
       CaseFault::kNone, kUnlistable, EEXIST, viaTemp, bothKept},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir home;
    const std::string dir = batchDirIn(home);
    makeFiles(dir, row.files);
    const Lines given = handedOver(home, dir, row.files);
    if (!row.listable) ASSERT_EQ(::chmod(dir.c_str(), 0300), 0);
    auto body = [&] {
      int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return std::string("O_PATH open: ") + std::strerror(errno);
      FaultySteps steps(row.fault, "A.JPG");
      RenameMethod method = RenameMethod::kNoReplaceFlag;
      const int result = detail::renameNoReplace(fd, "a.jpg", "A.JPG", method, steps);
      ::close(fd);
      return std::to_string(result) + ": " + joined(steps.attempts);
    };
    const std::string said = row.listable ? body() : asUnprivileged(given, body);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(said, std::to_string(row.result) + ": " + joined(row.attempts));
    expectHolding(dir, row.after);
  }
}

// A file system with the renames a test chooses for its batch directories.
class StepsFileOps : public PosixFileOps {
 public:
  explicit StepsFileOps(detail::RenameSteps& steps) : steps_(steps) {}
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override {
    return std::make_unique<PosixBatchDir>(dir, steps_);
  }

 private:
  detail::RenameSteps& steps_;
};

// A batch in one line: its counts, each failure with its reason, and the undo journal.
std::string summary(const BatchOutcome& outcome) {
  std::string out =
      "done " + std::to_string(outcome.done) + ", failed " + std::to_string(outcome.failed);
  for (const auto& failure : outcome.failures) out += "; " + failure.line + ": " + failure.reason;
  return out + "; undolist " + readFile("undolist");
}

// A case-only rename that is not kept fails in the batch like any other: it is listed with
// its reason, and the undo journal keeps no line for it, so nothing is reported done that
// is not.
TEST(CaseCheck, BatchListsACaseNotKeptAndKeepsNoUndoLineForIt) {
  const std::string notKept = "a.jpg > A.JPG: " + std::string(text::kReasonCaseNotKept);
  const struct {
    const char* name;
    Files files;
    CaseFault fault;
    Files after;
  } rows[] = {
      {"old spelling kept",
       {{"a.jpg", "a"}, {"b", "b"}},
       CaseFault::kKeepsOldSpelling,
       {{"a.jpg", "a"}, {"c", "b"}}},
      {"temporary name left",
       {{"a.jpg", "a"}, {"A.JPG", ""}, {"b", "b"}},
       CaseFault::kLeavesTemporaryName,
       {{"A.JPG", "a"}, {"a.jpg", "a"}, {"c", "b"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir home;
    const std::string dir = batchDirIn(home);
    makeFiles(dir, row.files);
    writeFile(home / "renlist", crlf({"a.jpg > A.JPG", "b > c"}));
    FaultySteps steps(row.fault, "A.JPG");
    StepsFileOps files(steps);
    const BatchOutcome outcome = runBatch(files, planOfRenlist(files, dir), {home.path(), ""});
    EXPECT_EQ(summary(outcome), "done 1, failed 1; " + notKept + "; undolist c > b\r\n");
    EXPECT_EQ(readFile(home / "unnameable"), "a.jpg > A.JPG\r\n");
    expectHolding(dir, row.after);
  }
}

// A batch directory that may be searched and written but not read (mode 0300, which Undo
// Previous can lead to) is renamed in as its permissions allow, with each method: a
// case-only rename is read back from lookups, and a failure is a file's own.
TEST(BatchDirectory, SearchableButUnreadableDirectoryIsRenamedAsPermitted) {
  const struct {
    const char* name;
    std::map<RenameMethod, int> lacks;
    Lines attempts;
  } rows[] = {
      {"renameat2", {}, {"0:a>c", "0:b>B", "0:gone>g", "0:x>taken"}},
      {"hard link",
       {{RenameMethod::kNoReplaceFlag, EINVAL}},
       {"0:a>c", "1:a>c", "1:b>B", "1:gone>g", "1:x>taken"}},
      {"reserved name",
       {{RenameMethod::kNoReplaceFlag, EINVAL}, {RenameMethod::kLinkUnlink, EPERM}},
       {"0:a>c", "1:a>c", "2:a>c", "2:b>B", "2:gone>g", "2:x>taken"}},
  };
  const std::string failures = "; gone > g: gone" + std::string(text::kReasonGone) +
                               "; x > taken: " + std::string(text::kReasonExists) + "taken" +
                               std::string(text::kReasonExistsEnd);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir home;
    const std::string dir = batchDirIn(home);
    const Files files = {{"a", "A"}, {"b", "B"}, {"taken", "T"}, {"x", "X"}};
    makeFiles(dir, files);
    writeFile(home / "renlist", crlf({"a > c", "b > B", "gone > g", "x > taken"}));
    const Lines given = handedOver(home, dir, files);
    ASSERT_EQ(::chmod(dir.c_str(), 0300), 0);
    const std::string said = asUnprivileged(given, [&] {
      LackingSteps steps;
      steps.lacks = row.lacks;
      StepsFileOps ops(steps);
      const std::string batch = summary(runBatch(ops, planOfRenlist(ops, dir), {home.path(), ""}));
      return batch + "; " + joined(steps.attempts);
    });
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(said, "done 2, failed 2" + failures + "; undolist c > a\r\nB > b\r\n; " +
                        joined(row.attempts));
    expectHolding(dir, {{"B", "B"}, {"c", "A"}, {"taken", "T"}, {"x", "X"}});
  }
}

// The way through a temporary name is for one case only: a new name that differs from the
// old one in ASCII letter case alone and is taken by the old file itself. On a file system
// that keeps case apart, two names of one hard-linked file stand in for that case.
TEST(RenameMethods, CaseOnlyWayOnlyForTheFilesOwnName) {
  struct Row {
    const char* name;
    Files files;
    std::string oldName, newName;
    int result;
    Lines attempts;
    Lines after;
  } rows[] = {
      {"two files whose names differ in case only",
       {{"a.jpg", "a"}, {"A.JPG", "A"}},
       "a.jpg",
       "A.JPG",
       EEXIST,
       {"0:a.jpg>A.JPG"},
       {"A.JPG", "a.jpg"}},
      {"another file's name",
       {{"a.jpg", "a"}, {"b.jpg", "b"}},
       "a.jpg",
       "b.jpg",
       EEXIST,
       {"0:a.jpg>b.jpg"},
       {"a.jpg", "b.jpg"}},
      {"one file under two names that differ beyond ASCII case",
       {{"caf\xc3\xa9", "c"}, {"CAF\xc3\x89", ""}},
       "caf\xc3\xa9",
       "CAF\xc3\x89",
       EEXIST,
       {"0:caf\xc3\xa9>CAF\xc3\x89"},
       {"CAF\xc3\x89", "caf\xc3\xa9"}},
      {"one file under two different names",
       {{"x", "x"}, {"y", ""}},
       "x",
       "y",
       EEXIST,
       {"0:x>y"},
       {"x", "y"}},
      {"one file under names that differ in case: second step fails, first reversed",
       {{"x", "x"}, {"X", ""}},
       "x",
       "X",
       EEXIST,
       {"0:x>X", "0:x>TEMP", "0:TEMP>X", "0:TEMP>x"},
       {"X", "x"}},
      {"case-only rename where case matters: one step",
       {{"a.jpg", "a"}},
       "a.jpg",
       "A.JPG",
       0,
       {"0:a.jpg>A.JPG"},
       {"A.JPG"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    makeFiles(dir.path(), row.files);
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    LackingSteps steps;
    RenameMethod method = RenameMethod::kNoReplaceFlag;
    EXPECT_EQ(detail::renameNoReplace(fd, row.oldName, row.newName, method, steps), row.result);
    ::close(fd);
    EXPECT_EQ(steps.attempts, row.attempts);
    EXPECT_EQ(listDir(dir.path()), row.after);
    for (const auto& [name, bytes] : row.files) {
      if (!bytes.empty() && fileExists(dir / name) && row.result != 0) {
        EXPECT_EQ(readFile(dir / name), bytes) << name;
      }
    }
  }
}

}  // namespace
}  // namespace quorbix::test
