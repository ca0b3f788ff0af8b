// New-name generation: the numbering procedures and the two steps of each new name.
#include "fileerror.h"
#include "mainform.h"
#include "names.h"
#include "texts.h"

namespace quorbix {

// The fields cannot change while the command runs (its only pauses are modal message
// boxes), so they are read once.
struct MainForm::Fields {
  std::string name;
  std::string ext;
  std::string digits;
};

void MainForm::makenewnames() {
  Fields fields{view().fieldText(MainField::txtName), view().fieldText(MainField::txtExt),
                view().fieldText(MainField::Combo1)};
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
  std::string oldName;
  for (long i = 1; i <= state_.selected; ++i) {
    if (!oldnames.next(oldName)) {
      throw FileError("Reading the working file \"oldname\" in", state_.homepath,
                      "it holds fewer lines than files were selected");
    }
    splitname(oldName, fields);
    numberTextInto(state_.number, width, i);
    buildname(fields, newnames);
  }
}

void MainForm::splitname(const std::string& oldName, const Fields& fields) {
  splitNameInto(oldName, fields.ext, state_.oldname, state_.oldext);
}

void MainForm::buildname(const Fields& fields, LineWriter& newnames) {
  buildNameInto(nameBuffer_, fields.name, state_.oldname, state_.number, state_.oldext);
  newnames.writeLine(nameBuffer_);
}

}  // namespace quorbix
