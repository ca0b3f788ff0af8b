// SPDX-License-Identifier: GPL-3.0-or-later
// What the file list offers, and the pattern field.
#include "system/dirlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "corefixture.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

TEST(Pattern, WildcardsSeparatedBySemicolons) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"*.*", "photo.jpg", true},
      {"*.*", "README", true},
      {"*.jpg", "A.JPG", true},
      {"*.jpg", "a.jpeg", false},
      {"*.jpg;*.png", "b.png", true},
      {"*.jpg; *.png", "b.png", true},
      {"*.jpg;*.png", "c.gif", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"IMG_*", "img_0042.jpg", true},
      {"", "anything", true},
      {"*", ".hidden", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"*.tar.gz", "x.tar.gz", true},
      {"data.*", "data", true},
      {";;", "x", false},
      // Case is ignored for the letters A to Z alone, the first and last among them too.
      {"a*", "Album.png", true},
      {"A*.JPG", "a1.jpg", true},
      {"z?", "ZZ", true},
      {"@*", "`x", false},
      {"[*", "{x", false},
      {"\xc9t\xe9", "\xe9t\xc9", false},
      // A glob ends where the pattern's ";" or blank begins: those bytes are never part of it.
      {"*;*.png", "x;", true},
      {"a* ;b*", "ab ", true},
      {"a?;x", "ab;", false},
      {"*.txt;*.md", "notes;draft.txt", true},
      // Blanks typed around a glob belong to no glob, on either side; blanks alone list all.
      {"*.jpg ", "a.jpg", true},
      {"*.jpg   ", "a.jpg", true},
      {"  *.jpg", "a.jpg", true},
      {" *.jpg ", "a.jpg", true},
      {"*.jpg ;*.png", "a.jpg", true},
      {"*.png; *.jpg ", "a.jpg", true},
      {"*.jpg ; ", "a.jpg", true},
      {"a ", "a ", false},
      {" a", " a", false},
      {" ", "anything", true},
      {"   ", "anything", true},
      {" ; ", "anything", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.name);
    EXPECT_EQ(matchesPattern(row.pattern, row.name), row.matches);
  }
}

// The pattern is read within its own bytes: here nothing follows them, so a sanitizer build
// reports any byte read past the end.
TEST(Pattern, ReadWithinItsBounds) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"a*", "ab", true},   {"a*", "a", true},        {"*", "x", true},     {"a?", "ab", true},
      {"a?", "abc", false}, {"*.jpg", "A.JPG", true}, {"ab", "a", false},   {"a**", "a", true},
      {"x;a*", "ab", true}, {"x; a*", "ab", true},    {"ab", "abc", false}, {"*b", "abb", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.name);
    const std::size_t size = std::strlen(row.pattern);
    auto bytes = std::make_unique<char[]>(size);
    std::memcpy(bytes.get(), row.pattern, size);
    EXPECT_EQ(matchesPattern(std::string_view(bytes.get(), size), row.name), row.matches);
  }
}

TEST(FileList, OffersWhatCanBeRenamed) {
  TempDir dir;
  // Only a name whose working-file line could be misread is left out: "a>b.txt" and
  // "x >.txt" are ordinary names, "a > b.txt", "x >" and "cr\rname" are not.
  for (const char* n : {"b.txt", "A.txt", ".hidden", "c.TXT", "ro.txt", "a>b.txt", "new\nline",
                        "cr\rname", "a > b.txt", "x >", "x >.txt"}) {
    writeFile(dir / n, "x");
  }
  ::chmod((dir / "ro.txt").c_str(), 0444);
  ::mkdir((dir / "folder.txt").c_str(), 0755);
  ASSERT_EQ(::symlink("b.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("folder.txt", (dir / "dirlink.txt").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling.txt").c_str()), 0);
  writeFile(dir / "caf\xe9.txt", "x");

  EXPECT_EQ(listFiles(dir.path(), "*.*"), (Lines{".hidden", "A.txt", "a>b.txt", "b.txt", "c.TXT",
                                                 "caf\xe9.txt", "link.txt", "x >.txt"}));
  EXPECT_EQ(listFiles(dir.path(), "*.txt"),
            (Lines{"A.txt", "a>b.txt", "b.txt", "c.TXT", "caf\xe9.txt", "link.txt", "x >.txt"}));
  EXPECT_THROW(listFiles(dir / "missing", "*.*"), FileError);
  EXPECT_EQ(listSubdirs(dir.path()), (Lines{"dirlink.txt", "folder.txt"}));
}

TEST(FileList, NeverOffersTheProgramsOwnWorkingFiles) {
  TempDir home;
  const Lines working{"newname", "oldname", "renlist", "undolist", "unnameable"};
  for (const std::string& n : working) writeFile(home / n, "x");
  writeFile(home / "photo.jpg", "x");
  writeFile(home / "Renlist", "x");  // another name, though it differs only in case
  ::mkdir((home / "sub").c_str(), 0755);
  for (const std::string& n : working) writeFile(home / ("sub/" + n), "x");

  EXPECT_EQ(listFiles(home.path(), "*.*", home.path()), (Lines{"photo.jpg", "Renlist"}));
  // Another spelling of the same directory is the same home.
  EXPECT_EQ(listFiles(home.dir(), "*.*", home.path() + "/sub/.."), (Lines{"photo.jpg", "Renlist"}));
  // Elsewhere such names are the user's own files.
  EXPECT_EQ(listFiles(home / "sub", "*.*", home.path()), working);
  EXPECT_EQ(listFiles(home.path(), "*.*").size(), 7u);
}

// The order of every sorted list of the program: ASCII letters compared without their case,
// bytes as unsigned, a shorter name before a longer one it begins, and names that differ in
// case alone in the fixed order of their bytes.
TEST(NoCaseOrder, WhichOfTwoNamesComesFirst) {
  const struct {
    const char* first;
    const char* second;
  } rows[] = {
      {"apple", "Banana"},
      {"Apple", "banana"},
      {"", "a"},
      {"ab", "abc"},
      {"AB", "abc"},
      {"a_b", "aB"},  // "_" before the letters, as their lower case places it
      {"[", "Z"},
      {"z", "\xC3\xA9"},  // bytes beyond ASCII after every ASCII letter
      {"A", "a"},         // case alone: the bytes decide
      {"File.TXT", "file.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.first) + " before " + row.second);
    EXPECT_TRUE(lessNoCase(row.first, row.second));
    EXPECT_FALSE(lessNoCase(row.second, row.first));
    EXPECT_FALSE(lessNoCase(row.first, row.first)) << "never before itself";
    EXPECT_FALSE(lessNoCase(row.second, row.second)) << "never before itself";
  }
}

TEST(NoCaseOrder, SortedListsAndTheirPositions) {
  std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "B.TXT", "a.txt", "c", "_x"};
  sortNoCase(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"_x", "A.txt", "a.txt", "a.txt", "B.TXT", "b.txt", "c"}));
  // A list in order already, a name twice among it, keeps its positions.
  const std::vector<std::string_view> sorted(names.begin(), names.end());
  EXPECT_EQ(orderNoCase(sorted), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(orderNoCase({"b", "a", "B"}), (std::vector<std::size_t>{1, 2, 0}));
}

}  // namespace
}  // namespace quorbix::test
