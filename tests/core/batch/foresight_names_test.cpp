// SPDX-License-Identifier: GPL-3.0-or-later
// How the foresight reads names where a file system keeps them its own way: folders that
// ignore case, letters beyond the Basic Multilingual Plane, and names counted in UTF-16.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "batch/foresight.h"
#include "corefixture.h"
#include "rules/undofile.h"

namespace quorbix::test {
namespace {

// Whether a folder ignores case when none of its names can tell: no name with a letter to
// look up in the other case, so the folder's own marks decide.
// chattr +F on an empty folder: 0 or why the kernel or the file system will not.
int makeCaseFolding(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int e = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  flags |= FS_CASEFOLD_FL;
  if (e == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) e = errno;
  ::close(fd);
  return e;
}

const std::vector<std::vector<std::string>> kNamesWithoutLetters = {{}, {"1", "2.3", "_"}};

// Whether the snapshot of `dir`, given `names`, finds that it ignores case.
bool snapshotIgnoresCase(const std::string& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) writeFile(dir + "/" + name, name);
  const DirSnapshot snap = takeSnapshot(dir, {});
  EXPECT_EQ(snap.names.size(), names.size());
  return snap.ignoresCase;
}

TEST(CaseWithoutLetters, PlainFolderHeedsCase) {
  for (const auto& names : kNamesWithoutLetters) {
    SCOPED_TRACE(names.size());
    TempDir home;
    EXPECT_FALSE(snapshotIgnoresCase(home.path(), names));
  }
}

TEST(CaseWithoutLetters, CaseFoldingFolderIgnoresCase) {
  for (const auto& names : kNamesWithoutLetters) {
    SCOPED_TRACE(names.size());
    TempDir home;
    const std::string dir = home / "batch";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    if (int e = makeCaseFolding(dir); e != 0) {
      GTEST_SKIP() << "no case-folding folder can be made in " << home.path() << ": "
                   << std::strerror(e);
    }
    EXPECT_TRUE(snapshotIgnoresCase(dir, names));
  }
}

// Names beyond the Basic Multilingual Plane in a directory that ignores case: letters that
// no case mapping joins stay apart, however close their code points, and a name is still
// taken by itself.
TEST(SupplementaryCase, NamesNoMappingJoinsStayApart) {
  const std::vector<std::string> names = {
      "\xF0\x90\x80\x80",  // U+10000, Linear B syllable A
      "\xF0\xB0\x80\x80",  // U+30000, a CJK ideograph of extension G
      "\xF0\xA0\x80\x80",  // U+20000, a CJK ideograph of extension B
      "\xF0\x9F\x98\x80",  // U+1F600, a smiling face
      "\xF0\x9D\x90\x80",  // U+1D400, mathematical bold capital A
      "\xF0\x90\x81\x80",  // U+10040, Linear B syllable JA
  };
  for (const auto fold : {DirSnapshot::CaseFold::kUnicode, DirSnapshot::CaseFold::kBmp}) {
    for (const std::string& held : names) {
      DirSnapshot dir;
      dir.ignoresCase = true;
      dir.caseFold = fold;
      dir.names = {held + ".txt", "x"};
      std::vector<std::string> lines;
      std::vector<Outcome> expected;
      for (const std::string& other : names) {
        lines.push_back("x > " + other + ".txt");
        expected.push_back(other == held ? outcomeOfErrno(EEXIST) : Outcome{});
      }
      SCOPED_TRACE(std::string(fold == DirSnapshot::CaseFold::kUnicode ? "Unicode" : "BMP") +
                   " folding, the directory holding " + held);
      // Each line on its own, so a rename that went through frees nothing for the next.
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(foresee(std::vector<std::string>{lines[i]}, dir),
                  std::vector<Outcome>{expected[i]})
            << lines[i];
      }
    }
  }
}

// How many UTF-16 units a new name takes where the file system keeps names in UTF-16
// (255 at most, the bytes not counted): each letter at the edges of the UTF-8 sequence
// lengths, and each malformed sequence, one unit a byte.
constexpr Outcome kOverTheUnits{Failure::kTooLongUtf16, ENAMETOOLONG};

TEST(Utf16Units, EachLetterAsTheFileSystemCountsIt) {
  const struct {
    const char* name;
    std::string letter;
    std::size_t units;
  } rows[] = {
      {"U+007F", "\x7F", 1},
      {"U+0080, the first of two bytes", "\xC2\x80", 1},
      {"U+07FF, the last of two bytes", "\xDF\xBF", 1},
      {"U+0800, the first of three bytes", "\xE0\xA0\x80", 1},
      {"U+0905, Devanagari", "\xE0\xA4\x85", 1},
      {"U+1000", "\xE1\x80\x80", 1},
      {"U+D7FF, below the surrogates", "\xED\x9F\xBF", 1},
      {"U+E000, above the surrogates", "\xEE\x80\x80", 1},
      {"U+FFFD", "\xEF\xBF\xBD", 1},
      {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", 2},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 2},
      {"two bytes for U+0000 to U+007F", "\xC1\xBF", 2},
      {"three bytes for U+0000 to U+07FF", "\xE0\x9F\xBF", 3},
      {"a surrogate", "\xED\xA0\x80", 3},
      {"four bytes for U+0000 to U+FFFF", "\xF0\x8F\xBF\xBF", 4},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
      {"a lead byte that starts nothing", "\xF5\x80", 2},
      {"a lone continuation byte", "\x80", 1},
  };
  DirSnapshot ntfs;
  ntfs.names = {"a", "b"};
  ntfs.nameMax = std::numeric_limits<long>::max();
  ntfs.utf16Max = 255;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // As many letters as fit in 255 units, then one more.
    const std::size_t fit = 255 / row.units;
    std::string fits, over;
    for (std::size_t i = 0; i < fit; ++i) fits += row.letter;
    over = fits + row.letter;
    const std::vector<std::string> lines = {"a > " + fits, "b > " + over};
    // One three-byte letter more than fits is more bytes than any drive takes a name of.
    const Outcome overIs = over.size() > kUndoMostNameBytes
                               ? Outcome{Failure::kTooLongAnywhere, ENAMETOOLONG}
                               : kOverTheUnits;
    EXPECT_EQ(foresee(lines, ntfs), (std::vector<Outcome>{{}, overIs}));
  }
}

}  // namespace
}  // namespace quorbix::test
