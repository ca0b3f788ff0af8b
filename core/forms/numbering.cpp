// SPDX-License-Identifier: GPL-3.0-or-later
// New-name generation: the numbering procedures and the two steps of each new name.
#include <string>

#include "forms/mainform.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

// The fields cannot change while the command runs (its only pauses are modal message
// boxes), so they are read once, and the extension every name gets is worked out once.
struct MainForm::Fields {
  Fields(std::string nameText, std::string extText, std::string digitsText)
      : name(std::move(nameText)),
        ext(std::move(extText)),
        digits(std::move(digitsText)),
        extPart(extensionPart(ext)) {}
  std::string name;
  std::string ext;
  std::string digits;
  std::string extPart;  // the extension every new name gets, or empty
};

bool MainForm::makenewnames() {
  const Fields fields(view().fieldText(MainField::Name), view().fieldText(MainField::Extension),
                      view().fieldText(MainField::Digits));
  auto newnames = files_.openWrite(text::kNewname);
  auto oldnames = files_.openRead(text::kOldname);
  int width = digitProcedure(fields.digits);
  bool accepted = true;
  if (width == 0) {
    accepted = digits0(fields, *oldnames, *newnames);
  } else {
    digits(width, fields, *oldnames, *newnames);
  }
  newnames->close();
  return accepted;
}

bool MainForm::digits0(const Fields& fields, LineReader& oldnames, LineWriter& newnames) {
  if (fields.name.find('*') == std::string::npos) {
    dialogs_.messageBox(text::kOptionZero, text::kTitleOops, Buttons::Ok);
    return false;
  }
  numberBatch(0, fields, oldnames, newnames);
  return true;
}

// digits1 to digits4: a batch that outgrows the digit count of a template without "*" is
// handed to the wider procedure, whose own test then never holds: one message at most.
void MainForm::digits(int width, const Fields& fields, LineReader& oldnames, LineWriter& newnames) {
  bool hasStar = fields.name.find('*') != std::string::npos;
  if (auto wider = widening(width, hasStar, state_.selected)) {
    dialogs_.messageBox(joined({text::kWideningStart, spacedNumber(state_.selected),
                                text::kWideningMiddle, wider->extra, text::kWideningEnd}),
                        wider->title, Buttons::Ok);
    digits(wider->width, fields, oldnames, newnames);
    return;
  }
  numberBatch(width, fields, oldnames, newnames);
}

void MainForm::numberBatch(int width, const Fields& fields, LineReader& oldnames,
                           LineWriter& newnames) {
  std::string_view oldName;
  std::string name;  // every new name of the batch is made in this one string
  for (long i = 1; i <= state_.selected; ++i) {
    if (!oldnames.nextView(oldName)) {
      throw FileError(text::kOpReadingOldname, state_.homepath, text::kOldnameTooShort);
    }
    NameParts parts = splitname(oldName, fields.extPart);
    buildname(fields, parts, numberText(width, i), name, newnames);
  }
}

void MainForm::buildname(const Fields& fields, const NameParts& parts, const std::string& number,
                         std::string& name, LineWriter& newnames) {
  nameFromTemplate(fields.name, parts.base, number, parts.ext, name);
  newnames.writeLine(name);
}

}  // namespace quorbix
