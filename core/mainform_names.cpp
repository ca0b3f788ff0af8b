// New-name generation: the numbering procedures and the two steps of each new name.
#include <cstring>
#include <vector>

#include "fileerror.h"
#include "mainform.h"
#include "names.h"
#include "texts.h"

namespace quorbix {

// The fields cannot change while the command runs (its only pauses are modal message
// boxes), so they are read once, and the forms every name of the batch is made from are
// worked out once from them.
struct MainForm::Fields {
  Fields(std::string nameText, std::string extText, std::string digitsText)
      : name(std::move(nameText)),
        ext(std::move(extText)),
        digits(std::move(digitsText)),
        tmpl(name),
        extPart(extensionPart(ext)) {}
  Fields(const Fields&) = delete;  // tmpl views this object's own `name`
  Fields& operator=(const Fields&) = delete;
  std::string name;
  std::string ext;
  std::string digits;
  NameTemplate tmpl;    // views `name`
  std::string extPart;  // the extension every new name gets, or empty
};

void MainForm::makenewnames() {
  const Fields fields(view().fieldText(MainField::txtName), view().fieldText(MainField::txtExt),
                      view().fieldText(MainField::Combo1));
  auto newnames = files_.openWrite(std::string(text::kNewname));
  auto oldnames = files_.openRead(std::string(text::kOldname));
  int width = digitProcedure(fields.digits);
  if (width == 0) {
    digits0(fields, *oldnames, *newnames);
  } else {
    digits(width, fields, *oldnames, *newnames);
  }
  newnames->close();
}

void MainForm::digits0(const Fields& fields, LineReader& oldnames, LineWriter& newnames) {
  if (fields.name.find('*') == std::string::npos) {
    state_.flag = 1;
    windows_.messageBox(std::string(text::kOptionZero), std::string(text::kTitleOops), Buttons::Ok);
    return;
  }
  state_.flag = 0;
  numberBatch(0, fields, oldnames, newnames);
}

// digits1 to digits4: a batch that outgrows the digit count of a template without "*" is
// handed to the wider procedure, whose own test then never holds: one message at most.
void MainForm::digits(int width, const Fields& fields, LineReader& oldnames, LineWriter& newnames) {
  bool hasStar = fields.name.find('*') != std::string::npos;
  if (auto wider = widening(width, hasStar, state_.selected)) {
    windows_.messageBox(state_.msg1 + spacedNumber(state_.selected) + state_.msg2 +
                            std::string(wider->extra) + state_.msg3,
                        std::string(wider->title), Buttons::Ok);
    digits(wider->width, fields, oldnames, newnames);
    return;
  }
  numberBatch(width, fields, oldnames, newnames);
}

void MainForm::numberBatch(int width, const Fields& fields, LineReader& oldnames,
                           LineWriter& newnames) {
  // The state holds the parts and number of the name being made. Nothing looks at them while
  // the batch runs, so they are set once, when the loop is left in whatever way, from the
  // last old name taken up: that is the only copy made per name.
  std::vector<char> lastOld(256);  // grown for a longer name; never shrinks
  std::size_t lastSize = 0;
  long taken = 0;
  auto keepLast = [&] {
    if (taken == 0) return;
    splitname({lastOld.data(), lastSize}, fields);
    numberTextInto(state_.number, width, taken);
  };
  std::string_view oldName;
  NumberSequence numbers(width);
  NameTemplate::Pieces pieces;
  try {
    for (long i = 1; i <= state_.selected; ++i) {
      if (!oldnames.nextView(oldName)) {
        throw FileError("Reading the working file \"oldname\" in", state_.homepath,
                        "it holds fewer lines than files were selected");
      }
      if (oldName.size() > lastOld.size()) lastOld.resize(oldName.size() * 2);
      std::memcpy(lastOld.data(), oldName.data(), oldName.size());
      lastSize = oldName.size();
      taken = i;
      buildname(fields, splitNameView(oldName, fields.extPart), numbers.next(), pieces, newnames);
    }
  } catch (...) {
    keepLast();
    throw;
  }
  keepLast();
}

void MainForm::splitname(std::string_view oldName, const Fields& fields) {
  NameParts parts = splitNameView(oldName, fields.extPart);
  state_.oldname.assign(parts.base);
  state_.oldext.assign(parts.ext);
}

// The pieces go to the writer as they are: the name is never put together in a string.
void MainForm::buildname(const Fields& fields, const NameParts& parts, std::string_view number,
                         NameTemplate::Pieces& pieces, LineWriter& newnames) {
  std::size_t count = fields.tmpl.pieces(parts, number, pieces);
  newnames.writeLinePieces({pieces.data(), count});
}

}  // namespace quorbix
