#include "unnameform.h"

#include "mainform.h"
#include "texts.h"

namespace quorbix {

UnnameForm::UnnameForm(MainForm& main) : main_(main) {}

void UnnameForm::addItems(const std::vector<std::string>& items) {
  items_.insert(items_.end(), items.begin(), items.end());
  view_->addItems(items);
}

void UnnameForm::cmdSave_Click() {
  std::string chosen = main_.windows().fileDialog(DialogKind::Save);
  if (chosen.empty()) return;
  FileOps& files = main_.files();
  files.setCurrentDir(main_.state().homepath);

  // Read whole before the chosen file is opened, so choosing "unnameable" itself as the
  // target cannot empty it.
  std::vector<std::string> lines;
  {
    auto unnameable = files.openRead(std::string(text::kUnnameable));
    std::string line;
    while (unnameable->next(line)) lines.push_back(std::move(line));
  }
  auto saved = files.openWrite(chosen);
  for (const std::string& line : lines) saved->writeLine(line);
  saved->close();
  main_.windows().messageBox(std::string(text::kDataSavedTo) + chosen,
                             std::string(text::kTitleSaved), Buttons::Ok);
}

void UnnameForm::cmdOk_Click() {
  main_.files().remove(std::string(text::kUnnameable));  // a missing file is passed over
  main_.unloadUnname();
}

void UnnameForm::cmdHelp_Click() { main_.cmdHelp_Click(); }

void UnnameForm::closed() { main_.unloadUnname(); }

}  // namespace quorbix
