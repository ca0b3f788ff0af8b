// SPDX-License-Identifier: GPL-3.0-or-later
// Pure rules over plain values: new names, number texts, sample text, field checks, line
// splitting, directory and undo-file names. No I/O, so tables test them completely.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quorbix {

// Number texts: the spaced form puts a blank before a number that is not negative.
std::string spacedNumber(long n);
std::string plainNumber(long n);

// ASCII-only case changes: other bytes, UTF-8 sequences included, stay as they are.
std::string lowerAscii(std::string_view s);
std::string upperAscii(std::string_view s);

// The numbering procedure a digit-count text selects: "0" to "3" exactly, else 4.
int digitProcedure(std::string_view comboText);

// The number text of a position (from 1) for a procedure of the given width: zero-filled to
// the width, never cut; empty for width 0.
std::string numberText(int width, long position);

// When a batch outgrows the digit count of a template without "*", the procedure hands the
// batch to a wider one and the user is told so.
struct Widening {
  int width;               // the procedure that runs instead
  std::string_view extra;  // extra digits named in the message
  std::string_view title;
};
std::optional<Widening> widening(int width, bool templateHasStar, long selected);

// The extension a filled-in extension field gives every name of a batch, "." put before it
// unless it holds one; empty for an empty field, when each name keeps its own extension.
std::string extensionPart(std::string_view extField);

// An old name taken apart: the base part up to its first ".", and the extension from its last
// "." on or, where the extension field is filled in, `extPart` (the field's extensionPart,
// made once for the batch). Both view `oldName` or `extPart`.
struct NameParts {
  std::string_view base;
  std::string_view ext;
};
NameParts splitname(std::string_view oldName, std::string_view extPart);

// The new name, made in `name`, a string a batch reuses for every file: the first "*" of the
// template takes the base part, then the first "#" of the result takes the number (appended
// where there is no "#"), then the extension follows.
void nameFromTemplate(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext, std::string& name);

// The preview shown beside "Sample output:".
std::string sampleText(std::string_view name, std::string_view comboText, std::string_view ext);

// Whether a name or extension field is accepted; `extText` is the current extension field.
bool fieldAccepted(std::string_view text, std::string_view extText);

// A "renlist" line split at its first " > "; nothing when the line holds no " > ".
// The two names view the line they were split from.
struct NamePair {
  std::string_view oldName;
  std::string_view newName;
};
std::optional<NamePair> splitline(std::string_view line);
std::string joinLine(std::string_view left, std::string_view right);
// The pieces one after the other in one string, as messages and paths are made.
std::string joined(std::initializer_list<std::string_view> pieces);

// The batch directory from the directory list's path: "/" appended unless already there.
std::string batchPath(std::string_view dirPath);

// An absolute path without ".", ".." and doubled "/" parts, and without a trailing "/"
// (the root stays "/"); ".." above the root stays at the root. Only the text is looked at.
std::string normalizedPath(std::string_view path);

// The batch directory an undo file names on its first line: an absolute line as read, a
// relative one taken from the folder that holds the undo file (so an undo file still works
// after the folder has moved along with it), normalized and ending in "/".
std::string undoFileDir(std::string_view undoFile, std::string_view firstLine);

// The directory label of the confirmation window: a blank after the 20th character of the
// lower-cased path when it is longer, else the path unchanged.
std::string showpathCaption(std::string_view path);

// The undo file's name from the path chosen in the Save dialog: the file-name part
// upper-cased, every letter by its simple Unicode mapping (upperCase()), ".und" appended
// unless it then ends in ".UND".
std::string undoFileName(std::string_view chosen);

// A name as the lists show it, always UTF-8 and like no other name on screen: as it is,
// unless it holds a byte that is not UTF-8 or the two characters "\x". In such a name each
// byte that is not UTF-8 shows as "\x" and two hex digits, so caf\xE9.jpg and caf\xEB.jpg
// differ where both would otherwise show a replacement character, and each backslash shows
// doubled, so a name that holds the characters "\xE9" is not taken for one holding that byte.
std::string shownName(std::string_view name);
// Whether shownName() shows `name` as it is.
bool shownAsIs(std::string_view name);

// A name that can be renamed inside a directory: not empty, ".", "..", no "/" and no NUL.
bool isPlainName(std::string_view name);

// A name that a working-file line carries unharmed on either side of its " > ": no CR or LF,
// which would end the line, no " > ", and no " >" at its end, which would join the separator
// into a " > " that comes too early ("x >" + " > " + "y" splits as "x" and "> y").
bool isLineSafeName(std::string_view name);

}  // namespace quorbix
