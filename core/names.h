// Pure rules over plain values: new names, number texts, sample text, field checks, line
// splitting, directory and undo-file names. No I/O, so tables test them completely.
#pragma once

#include <array>
#include <cstddef>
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
// The same made in `digits`: a batch makes one for every file.
using NumberDigits = std::array<char, 32>;
std::string_view numberTextIn(NumberDigits& digits, int width, long position);
// The number texts of positions 1, 2, 3 and on, each made from the one before: a batch
// numbers its files in turn.
class NumberSequence {
 public:
  explicit NumberSequence(int width);
  // The number text of the next position, valid until the next call.
  std::string_view next();

 private:
  NumberDigits digits_;
  char* start_;  // the text of the last position runs from here to the end of digits_
  bool empty_;   // width 0: no number at all
};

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
// The extension a filled-in extension field gives every name of a batch, "." put before it
// unless it holds one; empty for an empty field, when each name keeps its own extension.
std::string extensionPart(std::string_view extField);
// splitName as views into `oldName` (or `extPart`), where `extPart` is the extensionPart of
// the field, made once for the batch.
struct NameParts {
  std::string_view base;
  std::string_view ext;
  std::size_t baseHash = std::string_view::npos;  // the first "#" of base, found on the way
};
NameParts splitNameView(std::string_view oldName, std::string_view extPart);

// The new name: the first "*" of the template takes the base part, then the first "#" of the
// result takes the number (appended where there is no "#"), then the extension follows.
std::string buildName(std::string_view tmpl, std::string_view base, std::string_view number,
                      std::string_view ext);

// buildName for a whole batch: the template is taken apart once, so that each name only has
// to look for a "#" in its base part, and the name comes out as pieces that a line writer
// takes as they are.
class NameTemplate {
 public:
  static constexpr std::size_t kMostPieces = 6;
  using Pieces = std::array<std::string_view, kMostPieces>;

  explicit NameTemplate(std::string_view tmpl);
  // The new name as `pieces`, the extension last, viewing the template, the parts and
  // `number`; their count. At most kMostPieces are ever stored, empty ones included.
  std::size_t pieces(const NameParts& parts, std::string_view number, Pieces& pieces) const;

 private:
  bool star_;
  std::string_view before_;  // the template before its first "*", or all of it
  std::string_view after_;   // the template after its first "*"
  std::size_t beforeHash_;   // the first "#" of before_, or npos
  std::size_t afterHash_;    // the first "#" of after_, or npos
};

inline std::size_t NameTemplate::pieces(const NameParts& parts, std::string_view number,
                                        Pieces& pieces) const {
  const std::string_view base = parts.base;
  // Empty pieces are left out: the writer then copies fewer of them.
  std::size_t count = 0;
  auto put = [&](std::string_view piece) {
    pieces[count] = piece;
    count += !piece.empty();
  };
  auto numbered = [&](std::string_view piece, std::size_t hash) {
    put(piece.substr(0, hash));
    put(number);
    put(piece.substr(hash + 1));
  };
  // The same order as buildName: the text before the "*", the base part, the text after
  // it; the first "#" among them takes the number. Only the base part differs per name.
  if (beforeHash_ != std::string_view::npos) {
    numbered(before_, beforeHash_);
    if (star_) {
      put(base);
      put(after_);
    }
  } else if (!star_) {
    put(before_);
    put(number);
  } else {
    put(before_);
    if (parts.baseHash != std::string_view::npos) {
      numbered(base, parts.baseHash);
      put(after_);
    } else if (afterHash_ != std::string_view::npos) {
      put(base);
      numbered(after_, afterHash_);
    } else {
      put(base);
      put(after_);
      put(number);
    }
  }
  put(parts.ext);
  return count;
}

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
// upper-cased, ".und" appended unless it already ends in ".UND".
std::string undoFileName(std::string_view chosen);

// A name that can be renamed inside a directory: not empty, ".", "..", no "/" and no NUL.
bool isPlainName(std::string_view name);

// A name that a working-file line carries unharmed on either side of its " > ": no CR or LF,
// which would end the line, no " > ", and no " >" at its end, which would join the separator
// into a " > " that comes too early ("x >" + " > " + "y" splits as "x" and "> y").
bool isLineSafeName(std::string_view name);

}  // namespace quorbix
