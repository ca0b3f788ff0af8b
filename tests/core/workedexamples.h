// SPDX-License-Identifier: GPL-3.0-or-later
// The worked examples of new-name generation, walked twice: by the rule tests through the pure
// functions of names.h, and by the command tests through the whole Rename command.
#pragma once

namespace quorbix::test {

// One file at `position` (from 1) of a batch of `size` files, the fields as the user filled
// them in.
struct WorkedExample {
  const char* tmpl;
  const char* ext;
  const char* digits;  // the digit count as the combo box holds it
  const char* oldName;
  long position;
  long size;
  const char* newName;  // nullptr: the batch is refused
  const char* title;    // the widening message, or nullptr for none
  const char* shows;
};

inline constexpr WorkedExample kWorkedExamples[] = {
    {"", "", "1", "photo.jpg", 1, 3, "1.jpg", nullptr, "empty template"},
    {"holiday", "", "2", "IMG_0042.JPG", 3, 3, "holiday03.JPG", nullptr, "number appended"},
    {"page", "", "1", "shot.gif", 12, 15, "page12.gif", "MORE THAN 9", "widened to two"},
    {"page", "", "1", "shot.gif", 1, 15, "page01.gif", "MORE THAN 9", "widened first file"},
    {"*_#", "", "1", "shot.gif", 1, 15, "shot_1.gif", nullptr,
     "star takes the base part: no widening"},
    {"*", "txt", "0", "notes.doc", 1, 1, "notes.txt", nullptr, "extension change only"},
    {"*", "zip", "0", "archive.tar.gz", 1, 1, "archive.zip", nullptr, "base ends at first dot"},
    {"*_old", "", "0", "report.final.doc", 1, 1, "report_old.doc", nullptr, "middle dropped"},
    {"new_*", "", "0", "a.txt", 1, 1, "new_a.txt", nullptr, "star at the end"},
    {"x*y", "", "0", "abc.dat", 1, 1, "xabcy.dat", nullptr, "star inside"},
    {"#-*", "", "3", "song.mp3", 7, 7, "007-song.mp3", nullptr, "hash at the start"},
    {"pic#x", "", "2", "q.png", 5, 5, "pic05x.png", nullptr, "hash inside"},
    {"#", "", "2", "f.txt", 1, 1, "01.txt", nullptr, "lone hash"},
    {"*", "", "1", "file#.txt", 2, 2, "file2.txt", nullptr, "hash from the old name"},
    {"*#", "", "1", "a#b.txt", 1, 1, "a1b#.txt", nullptr, "old name's hash first"},
    {"a#b#", "", "1", "x.y", 1, 1, "a1b#.y", nullptr, "only the first hash"},
    {"*-#-#", "", "1", "a.b", 3, 3, "a-3-#.b", nullptr, "only the first hash after the star"},
    {"*-#-#", "", "2", "a.b", 3, 3, "a-03-#.b", nullptr, "first hash after the star, two digits"},
    {"#*", "", "1", "x#y.z", 2, 2, "2x#y.z", nullptr, "template hash before the old name's"},
    {"#*", "", "1", "x#y.z", 4, 4, "4x#y.z", nullptr,
     "template hash before the old name's, further down"},
    {"*", "", "1", "a.#", 1, 1, "a1.#", nullptr, "hash of the old extension stays"},
    {"n", "#", "1", "a.b", 1, 1, "n1.#", nullptr, "hash of the extension field stays"},
    {"*", ".htm", "1", "index.html", 1, 1, "index1.htm", nullptr, "field with its own dot"},
    {"*", "tar.gz", "1", "data.bin", 1, 1, "data1tar.gz", nullptr, "dot anywhere: none added"},
    {"*", "", "1", ".profile", 1, 1, "1.profile", nullptr, "base empty"},
    {"*", "", "0", "name.", 1, 1, "name.", nullptr, "extension a lone dot"},
    {"*", "", "0", "README", 1, 1, "README", nullptr, "no dot"},
    {"**", "", "1", "f.txt", 1, 1, "f*1.txt", nullptr, "second star stays"},
    {"*#", "", "0", "a.txt", 9, 9, "a.txt", nullptr, "digit count 0 numbers nothing"},
    {"img", "", "4", "x.bmp", 12345, 20000, "img12345.bmp", nullptr, "number grows"},
    {"img", "", "1", "x.bmp", 1000, 1000, "img1000.bmp", "MORE THAN 999", "widened to four"},
    {"img", "", "3", "x.bmp", 5, 1000, "img0005.bmp", "MORE THAN 999", "three to four"},
    {"img", "", "2", "x.bmp", 5, 100, "img005.bmp", "MORE THAN 99", "two to three"},
    {"holiday-in-the-mountains-*-#", "jpeg", "4", "IMG_20240812_101500.JPG", 321, 321,
     "holiday-in-the-mountains-IMG_20240812_101500-0321.jpeg", nullptr, "long name"},
    {"pic", "", "0", "a.txt", 1, 1, nullptr, nullptr, "0 needs a star"},
    {"", "txt", "0", "a.doc", 1, 1, nullptr, nullptr, "empty template refused with 0"},
};

}  // namespace quorbix::test
