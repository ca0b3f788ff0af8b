// Pure rules over plain values: new names, number texts, sample text, field checks, line
// splitting, directory and undo-file names. No I/O, so tables test them completely.
#pragma once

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

// The number text of a position for a procedure of the given width, zero-filled, never cut.
std::string numberText(int width, long position);
void numberTextInto(std::string& out, int width, long position);

// When a batch outgrows the digit count of a template without "*", the procedure hands the
// batch to a wider one and the user is told so.
struct Widening {
  int width;               // the procedure that runs instead
  std::string_view extra;  // extra digits named in the message
  std::string_view title;
};
std::optional<Widening> widening(int width, bool templateHasStar, long selected);

// Base part up to the first ".", extension from the last "." or from the extension field.
struct SplitName {
  std::string base;
  std::string ext;
};
SplitName splitName(std::string_view oldName, std::string_view extField);
// The same into `base` and `ext`, whose capacity is reused from one name to the next.
void splitNameInto(std::string_view oldName, std::string_view extField, std::string& base,
                   std::string& ext);

// The new name: the first "*" of the template takes the base part, then the first "#" of the
// result takes the number (appended where there is no "#"), then the extension follows.
std::string buildName(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext);
// The same into `out`, whose capacity is reused from one name to the next.
void buildNameInto(std::string& out, std::string_view tmpl, std::string_view base,
                   std::string_view number, std::string_view ext);

// The preview shown beside "Sample output:".
std::string sampleText(std::string_view name, std::string_view comboText, std::string_view ext);

// Whether a name or extension field is accepted; `extText` is the current extension field.
bool fieldAccepted(std::string_view text, std::string_view extText);

// A "renlist" line split at its first " > "; nothing when the line holds no " > ".
struct NamePair {
  std::string oldName;
  std::string newName;
};
std::optional<NamePair> splitLine(std::string_view line);
std::string joinLine(std::string_view left, std::string_view right);
void joinLineInto(std::string& out, std::string_view left, std::string_view right);

// The batch directory from the directory list's path: "/" appended unless already there.
std::string batchPath(std::string_view dirPath);

// The directory label of the confirmation window: a blank after the 20th character of the
// lower-cased path when it is longer, else the path unchanged.
std::string showpathCaption(std::string_view path);

// The undo file's name from the path chosen in the Save dialog: the file-name part
// upper-cased, ".und" appended unless it already ends in ".UND".
std::string undoFileName(std::string_view chosen);

// A name that can be renamed inside a directory: not empty, ".", "..", no "/" and no NUL.
bool isPlainName(std::string_view name);

}  // namespace quorbix
