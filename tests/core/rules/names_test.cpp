// SPDX-License-Identifier: GPL-3.0-or-later
// Pure rules: sample text, number forms, new names, line splitting, directory and undo-file
// names.
#include "rules/names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "workedexamples.h"

namespace quorbix {
namespace {

// Runs tables of literal inputs through the rules that build, split, check and show names, and
// compares the text that comes back. The tests share no state, but some chain several rules:
// WorkedExamples goes from digit text to width, name parts and finished name, and LineSafeName
// joins lines only to split them again. This row holds the three fields as typed, the digit count
// being text, and the caption they must give.
struct SampleRow {
  const char* name;
  const char* digits;
  const char* ext;
  const char* caption;
};

// The number shown is 1 at the chosen width, so "2" gives "01", while "0", "7" and an empty count
// show none. An empty extension shows as "*", and so does an empty name, unless both are empty:
// then only the last star stays, as in "1*". A dot is added only to an extension without one, so
// "tar.gz" follows "photo" directly.
TEST(SampleText, FollowsTheFieldsAsTyped) {
  const SampleRow rows[] = {
      {"photo", "2", "", "photo01*"},
      {"photo", "2", "jpg", "photo01.jpg"},
      {"photo", "2", ".jpg", "photo01.jpg"},
      {"photo", "0", "tar.gz", "phototar.gz"},
      {"", "3", "txt", "*001.txt"},
      {"", "1", "", "1*"},
      {"*_#", "4", "", "*_#0001*"},
      {"", "1", "jpg", "*1.jpg"},
      {"x", "", "", "x*"},
      {"x", "7", "a", "x.a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + "|" + row.digits + "|" + row.ext);
    EXPECT_EQ(sampleText(row.name, row.digits, row.ext), row.caption);
  }
}

// The spaced form keeps a place for the sign: a blank for zero and above, the minus below.
TEST(NumberForms, SpacedAndPlain) {
  EXPECT_EQ(spacedNumber(7), " 7");
  EXPECT_EQ(spacedNumber(0), " 0");
  EXPECT_EQ(spacedNumber(-7), "-7");
  EXPECT_EQ(plainNumber(12), "12");
  EXPECT_EQ(numberText(0, 5), "");
  EXPECT_EQ(numberText(3, 5), "005");
  EXPECT_EQ(numberText(2, 12345), "12345");
}

// The width is a minimum. Position 100 at width 2 stays "100", since cutting it could repeat the
// number of an earlier name. Width 0 gives no number at all, whatever the position.
TEST(NumberText, ZeroFilledToTheWidthNeverCut) {
  struct Row {
    int width;
    long position;
    const char* text;
  } rows[] = {
      {0, 1, ""},        {0, 32767, ""},      {1, 1, "1"},         {1, 9, "9"},
      {1, 10, "10"},     {2, 1, "01"},        {2, 99, "99"},       {2, 100, "100"},
      {3, 5, "005"},     {3, 999, "999"},     {4, 1, "0001"},      {4, 1000, "1000"},
      {4, 9999, "9999"}, {4, 10000, "10000"}, {4, 32767, "32767"}, {2, 12345, "12345"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " digits, position " + std::to_string(row.position));
    EXPECT_EQ(numberText(row.width, row.position), row.text);
  }
}

// What stands between the first and the last dot is lost: "archive.tar.gz" gives "archive" and
// ".gz". A name that starts with its only dot has an empty base. A filled extension field replaces
// the old extension, and gets a dot in front only if it holds none, so "tar.gz" stays without one.
TEST(Splitname, BaseToTheFirstDotExtensionFromTheLast) {
  struct Row {
    const char* oldName;
    const char* extField;
    const char* base;
    const char* ext;
  } rows[] = {
      {"photo.jpg", "", "photo", ".jpg"},
      {"archive.tar.gz", "", "archive", ".gz"},
      {"README", "", "README", ""},
      {".profile", "", "", ".profile"},
      {"name.", "", "name", "."},
      {"a..b", "", "a", ".b"},
      {"notes.doc", "txt", "notes", ".txt"},
      {"index.html", ".htm", "index", ".htm"},
      {"data.bin", "tar.gz", "data", "tar.gz"},
      {"README", "md", "README", ".md"},
      {"file#1.txt", "", "file#1", ".txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.oldName) + " | " + row.extField);
    const std::string extPart = extensionPart(row.extField);
    NameParts parts = splitname(row.oldName, extPart);
    EXPECT_EQ(parts.base, row.base);
    EXPECT_EQ(parts.ext, row.ext);
  }
}

// The rules a batch runs for each worked example: the digit-count text picks a procedure, a
// batch it outgrows widens it, and each new name is built in one string reused from name to
// name. Refused batches are the command's to show.
TEST(NewName, WorkedExamples) {
  // Text from an earlier name must not survive, so the string starts out dirty and is not cleared
  // between rows.
  std::string name = "left over from the name before";
  for (const auto& row : test::kWorkedExamples) {
    SCOPED_TRACE(row.shows);
    // A null new name marks a refused batch. Comparing a string with that null pointer below would
    // be undefined.
    if (row.newName == nullptr) continue;
    int width = digitProcedure(row.digits);
    const bool hasStar = std::string_view(row.tmpl).find('*') != std::string_view::npos;
    if (auto wider = widening(width, hasStar, row.size)) {
      // ASSERT leaves the test at once, so the comparison below never gets a null title.
      ASSERT_NE(row.title, nullptr) << "widened to " << wider->width;
      EXPECT_EQ(wider->title, row.title);
      // The wider width has to be in place before numberText runs, because it shapes the number of
      // every name in the batch, not just those past the limit.
      width = wider->width;
    } else {
      // The title is streamed only when the check fails, and then it is not null.
      EXPECT_EQ(row.title, nullptr) << "not widened, yet the row expects " << row.title;
    }
    const std::string extPart = extensionPart(row.ext);
    NameParts parts = splitname(row.oldName, extPart);
    nameFromTemplate(row.tmpl, parts.base, numberText(width, row.position), parts.ext, name);
    EXPECT_EQ(name, row.newName);
  }
}

// The text is compared, not read as a number: " 1" gives 4 although its value is 1, and so does an
// empty field.
TEST(DigitProcedure, OnlyExactTextsSelectFewerThanFour) {
  EXPECT_EQ(digitProcedure("0"), 0);
  EXPECT_EQ(digitProcedure("3"), 3);
  EXPECT_EQ(digitProcedure("4"), 4);
  EXPECT_EQ(digitProcedure(""), 4);
  EXPECT_EQ(digitProcedure(" 1"), 4);
}

// The separator is " > " with both blanks, so "a>b" and "a >b" give no pair. Either side may be
// empty. Later separators stay in the new name: "a > b > c" gives "a" and "b > c".
TEST(Splitline, FirstSeparatorSplits) {
  auto pair = splitline("IMG_0001.JPG > Holiday 1.jpg");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->oldName, "IMG_0001.JPG");
  EXPECT_EQ(pair->newName, "Holiday 1.jpg");

  pair = splitline(" > b");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->oldName, "");
  EXPECT_EQ(pair->newName, "b");

  pair = splitline("a > ");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->newName, "");

  pair = splitline("a > b > c");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->oldName, "a");
  EXPECT_EQ(pair->newName, "b > c");

  EXPECT_FALSE(splitline(""));
  EXPECT_FALSE(splitline("a>b"));
  EXPECT_FALSE(splitline("a >b"));
  EXPECT_FALSE(splitline("no separator"));
}

// Every name the file list offers must come back whole from a "renlist" line (old name on
// the left) and from its undo line (new name on the left); each name it refuses would not.
TEST(LineSafeName, ExactlyTheNamesThatSplitBackWhole) {
  // A name is refused if it holds " > ", or ends in " >" and so forms a separator too early: "x >"
  // joined with "o.txt" reads "x > > o.txt" and splits into "x" and "> o.txt". "> b" is fine on
  // the right, because the real separator comes first.
  struct Row {
    const char* name;
    bool safe;
  };
  const Row rows[] = {
      {"plain.txt", true}, {"c>d.txt", true}, {">start", true},    {"end>", true},
      {"x >.txt", true},   {"> b", true},     {"a  b", true},      {"a > b.txt", false},
      {"x >", false},      {" >", false},     {"cr\rname", false}, {"lf\nname", false},
      {"a >> b", true},    {"a> b", true},    {"tail ", true},     {" > ", false},
  };
  // These partners are line-safe themselves but put blanks and ">" next to the separator, so a
  // line that splits wrongly is the fault of the name under test.
  const char* others[] = {"o.txt", "a ", "> b", "x>", " lead"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(isLineSafeName(row.name), row.safe);
    bool whole = true;
    for (const char* other : others) {
      const std::string leftLine = joinLine(row.name, other);
      const std::string rightLine = joinLine(other, row.name);
      auto left = splitline(leftLine);
      auto right = splitline(rightLine);
      // The chain stops at the first missing pair, so no empty optional is read. One changed line
      // is enough to keep `whole` false for the rest of the row.
      whole = whole && left && left->oldName == row.name && left->newName == other && right &&
              right->oldName == other && right->newName == row.name;
    }
    if (row.safe) EXPECT_TRUE(whole) << "a safe name came back changed";
    // Names with CR or LF are left out: splitline gets a line already cut, and the damage is done
    // earlier, where the line reader ends a line at either byte.
    if (!row.safe && std::string_view(row.name).find_first_of("\r\n") == std::string::npos) {
      EXPECT_FALSE(whole) << "the name is refused although every line splits back";
    }
  }
}

// A ".." takes away the part before it and stops at the root: in "/a/../../b" the first removes
// "a", the second finds nothing, and "/b" remains. Trailing slashes go, except for the root
// itself.
TEST(NormalizedPath, TextOnly) {
  struct Row {
    const char* path;
    const char* normalized;
  };
  const Row rows[] = {{"/", "/"},           {"/a/b/", "/a/b"},     {"//a//b", "/a/b"},
                      {"/a/./b", "/a/b"},   {"/a/b/../c", "/a/c"}, {"/..", "/"},
                      {"/a/../../b", "/b"}, {"/a/b/..", "/a"},     {"/a/.hidden", "/a/.hidden"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(normalizedPath(row.path), row.normalized);
  }
}

// A relative line is joined to the undo file's folder, normalized and closed with a slash:
// "../Music/" beside "/home/me/Photos/BATCH.und" gives "/home/me/Music/". An absolute line gets no
// slash added.
TEST(UndoFileDir, RelativeLinesStartAtTheUndoFilesFolder) {
  struct Row {
    const char* undoFile;
    const char* firstLine;
    const char* dir;
  };
  const Row rows[] = {
      {"/home/me/Photos/BATCH.und", "/home/me/Photos/", "/home/me/Photos/"},
      {"/home/me/Photos/BATCH.und", "/mnt/Card/DCIM", "/mnt/Card/DCIM"},  // absolute: as read
      {"/home/me/Photos/BATCH.und", "Batch/", "/home/me/Photos/Batch/"},
      {"/home/me/Photos/BATCH.und", "Batch", "/home/me/Photos/Batch/"},
      {"/home/me/Photos/BATCH.und", "./", "/home/me/Photos/"},
      {"/home/me/Photos/BATCH.und", ".", "/home/me/Photos/"},
      {"/home/me/Photos/BATCH.und", "../Music/", "/home/me/Music/"},
      {"/BATCH.und", "Batch/", "/Batch/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.undoFile) + " + " + row.firstLine);
    EXPECT_EQ(undoFileDir(row.undoFile, row.firstLine), row.dir);
  }
}

// A path that already ends in a slash is left alone, so the root does not become "//".
TEST(BatchPath, AppendsOneSeparator) {
  EXPECT_EQ(batchPath("/home/ann/data"), "/home/ann/data/");
  EXPECT_EQ(batchPath("/"), "/");
  EXPECT_EQ(batchPath("/media/usb/"), "/media/usb/");
}

TEST(Joined, PiecesInOrderBytesKept) {
  EXPECT_EQ(joined({}), "");
  EXPECT_EQ(joined({"", ""}), "");
  EXPECT_EQ(joined({"Drive ", "d:", " unavailable"}), "Drive d: unavailable");
  EXPECT_EQ(joined({std::string_view("a\0b", 3), "\r", "c"}), std::string("a\0b\rc", 5))
      << "a NUL and a CR are bytes like any other";
}

// A path over 20 characters is lower-cased and gets a blank after the 20th.
// "/Photos/Holiday/Day1/" has 21, so the blank lands before the last slash. At 20 or fewer even
// the case stays.
TEST(ShowpathCaption, SplitsLongPathsAfterTwentyCharacters) {
  struct Row {
    const char* path;
    const char* caption;
  } rows[] = {
      {"/Photos/Holiday/Day1/", "/photos/holiday/day1 /"},    // 21 characters
      {"/Photos/Holiday2020/", "/Photos/Holiday2020/"},       // exactly 20: unchanged
      {"/Photos/Holiday/Days1/", "/photos/holiday/days 1/"},  // 22
      {"/a/", "/a/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(showpathCaption(row.path), row.caption);
  }
  // A non-ASCII letter across the split point is kept whole.
  EXPECT_EQ(showpathCaption("/photos/holiday/dayé/x/"), "/photos/holiday/dayé /x/");
}

// ".und" is added unless the name ends in it in any case, so "batch" gives "BATCH.und" with a
// small suffix but "batch.und" gives "BATCH.UND". ".Ünd" does not count as the suffix and gets a
// second one.
TEST(UndoFileName, UpperCasesTheFileNamePartOnly) {
  struct Row {
    std::string chosen;
    std::string name;
  } rows[] = {
      {"/tmp/batch", "/tmp/BATCH.und"},
      {"/tmp/batch.und", "/tmp/BATCH.UND"},
      {"/tmp/batch.Und", "/tmp/BATCH.UND"},
      {"/tmp/batch.txt", "/tmp/BATCH.TXT.und"},
      {"/home/Ann/Photos/trip", "/home/Ann/Photos/TRIP.und"},
      // Every letter by its simple upper-case mapping, whatever the user's locale; the
      // folder keeps its case.
      {"/tmp/ümlaut", "/tmp/ÜMLAUT.und"},
      {"/home/été/été", "/home/été/ÉTÉ.und"},
      {"/tmp/été.und", "/tmp/ÉTÉ.UND"},
      {"/tmp/ÿ.Ünd", "/tmp/Ÿ.ÜND.und"},
      // ß has no one-letter upper case: it stays, as it does where a directory folds case.
      {"/tmp/straße", "/tmp/STRAßE.und"},
      {"/tmp/άλφα ς", "/tmp/ΆΛΦΑ Σ.und"},
      {"/tmp/ǆemal", "/tmp/ǄEMAL.und"},
      {"/tmp/𐐨", "/tmp/𐐀.und"},        // beyond the Basic Multilingual Plane
      {"/tmp/שלום", "/tmp/שלום.und"},  // no letter case
      // Bytes that are not UTF-8 stay as they are, the letters around them upper-cased.
      {"/tmp/caf\xE9", "/tmp/CAF\xE9.und"},
      {"/tmp/caf\xC3", "/tmp/CAF\xC3.und"},
      {"/tmp/\xE9t\xE9.und", "/tmp/\xE9T\xE9.UND"},
      // A name without a folder: the whole name is the file's part.
      {"batch", "BATCH.und"},
      {"b", "B.und"},
      {"trip.und", "TRIP.UND"},
      {"/batch", "/BATCH.und"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.chosen);
    EXPECT_EQ(undoFileName(row.chosen), row.name);
  }
}

// Doubling starts only where a name needs an escape or already spells one, so an ordinary path
// with backslashes stays readable. For "a\b" followed by byte E9, the backslash doubles and the
// byte becomes the four characters \xE9.
TEST(ShownName, BytesThatAreNotUtf8AsEscapesAndNoTwoNamesAlike) {
  struct Row {
    const char* why;
    std::string name;
    std::string shown;
  } rows[] = {
      {"plain", "photo.jpg", "photo.jpg"},
      {"UTF-8 letters", "café.jpg", "café.jpg"},
      {"right to left", "שלום.txt", "שלום.txt"},
      {"backslashes alone", R"(C:\Users\a.txt)", R"(C:\Users\a.txt)"},
      {"Latin-1 é", "caf\xE9.jpg", R"(caf\xE9.jpg)"},
      {"Latin-1 ë", "caf\xEB.jpg", R"(caf\xEB.jpg)"},
      {"sequence cut short at the end", "caf\xC3", R"(caf\xC3)"},
      {"too long for its value", "\xC0\xAF.txt", R"(\xC0\xAF.txt)"},
      {"surrogate", "\xED\xA0\x80.txt", R"(\xED\xA0\x80.txt)"},
      {"beyond Unicode", "\xF4\x90\x80\x80", R"(\xF4\x90\x80\x80)"},
      {"UTF-8 kept beside an escape", "\xFF\u00E9", R"(\xFFé)"},
      // A name that spells an escape is shown with its backslash doubled, so it is not taken
      // for the name holding that byte; likewise every backslash of an escaped name.
      {"the characters of an escape", R"(caf\xE9.jpg)", R"(caf\\xE9.jpg)"},
      {"a backslash beside a byte", "a\\b\xE9", R"(a\\b\xE9)"},
      {"a backslash before a byte", "\\\xE9", R"(\\\xE9)"},
      {"a backslash before the characters", R"(\\xE9)", R"(\\\\xE9)"},
  };
  std::set<std::string> seen;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const std::string shown = shownName(row.name);
    EXPECT_EQ(shown, row.shown);
    // shownAsIs must agree with shownName: true exactly when the shown text equals the name.
    EXPECT_EQ(shownAsIs(row.name), row.shown == row.name);
    // insert reports false for a text already in the set, so two rows that show alike fail here.
    EXPECT_TRUE(seen.insert(shown).second) << "another name shows as " << shown;
  }
}

// "..." is an ordinary file name, unlike "." and "..". The name with a NUL needs its length given,
// or the string would end at "a"; system calls would also stop there and reach another file.
TEST(PlainName, RefusesNamesThatLeaveTheDirectory) {
  EXPECT_TRUE(isPlainName("a.txt"));
  EXPECT_TRUE(isPlainName("..."));
  EXPECT_FALSE(isPlainName(""));
  EXPECT_FALSE(isPlainName("."));
  EXPECT_FALSE(isPlainName(".."));
  EXPECT_FALSE(isPlainName("../a"));
  EXPECT_FALSE(isPlainName("/etc/passwd"));
  EXPECT_FALSE(isPlainName(std::string("a\0b", 3)));
}

// "Ä" and "é" are bytes beyond ASCII in UTF-8 and pass through unchanged, unlike in undoFileName,
// which maps such letters too.
TEST(CaseChanges, TouchAsciiLettersOnly) {
  EXPECT_EQ(lowerAscii("ÄBC/Déf"), "Äbc/déf");
  EXPECT_EQ(upperAscii("äbc"), "äBC");
}

}  // namespace
}  // namespace quorbix
