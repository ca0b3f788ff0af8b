// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <algorithm>

#include "system/dirlist.h"

namespace quorbix::test {

namespace {
void note(Log* log, std::string line) {
  if (log != nullptr) log->push_back(std::move(line));
}
}  // namespace

void FakeMainView::setDirPath(const std::string& path) {
  dir = path;
  note(log, "setDirPath " + path);
}

void FakeMainView::refreshFiles() { note(log, "refreshFiles"); }

std::string FakeMainView::fieldText(MainField field) {
  switch (field) {
    case MainField::Name:
      return txtName;
    case MainField::Extension:
      return txtExt;
    case MainField::Digits:
      return combo;
  }
  return {};
}

void FakeMainView::selecttext(MainField texttoselect) {
  note(log, texttoselect == MainField::Name ? "selecttext txtName" : "selecttext txtExt");
}

void FakeMainView::setUndoButtonsVisible(bool visible) {
  undoButtonsVisible = visible;
  note(log, visible ? "showUndoButtons" : "hideUndoButtons");
}

void FakeMainView::showFiles(const std::vector<std::string>& names,
                             const std::vector<std::string>& picked) {
  files = names;
  selected.assign(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    selected[i] = std::find(picked.begin(), picked.end(), names[i]) != picked.end();
  }
}

Answer FakeDialogs::messageBox(std::string_view prompt, std::string_view title, Buttons buttons) {
  note(log, "message " + std::string(title));
  boxes.push_back({std::string(prompt), std::string(title), buttons});
  if (buttons == Buttons::Ok) return Answer::Ok;
  if (yesNoAnswers.empty()) return Answer::Yes;
  Answer answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}

void FakeDialogs::noteDialog(DialogKind kind, const std::string& startDir,
                             const std::vector<std::string>& places) {
  note(log, kind == DialogKind::Save ? "dialog Save" : "dialog Open");
  dialogs.push_back(kind);
  dialogStartDirs.push_back(startDir);
  dialogPlaces.push_back(places);
}

std::string FakeDialogs::fileDialog(DialogKind kind, const std::string& startDir,
                                    const std::vector<std::string>& places) {
  noteDialog(kind, startDir, places);
  if (dialogAnswers.empty()) return {};
  std::string answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  return answer;
}

bool FakeDialogs::startDetached(const std::vector<std::string>& argv) {
  started.push_back(argv);
  return startSucceeds;
}

void FakeShownames::setCaption(ShownamesLabel label, const std::string& caption) {
  captions[label] = caption;
  static const char* names[] = {"Label1", "Label3", "Label5"};
  note(log, std::string("caption ") + names[static_cast<int>(label)] + " " + caption);
}

void FakeShownames::showEntries(std::vector<std::string> shown) {
  shownCount = shown.size();
  problems.assign(keepEntries ? shown.size() : 0, std::string());
  if (keepEntries) {
    entries = std::move(shown);
  } else {
    entries.clear();
  }
}

void FakeShownames::markEntries(const std::vector<EntryProblem>& marks) {
  if (!keepEntries) return;
  for (const EntryProblem& mark : marks) {
    problems.at(static_cast<std::size_t>(mark.row)) = mark.problem;
  }
}

void FakeShownames::run(const std::function<void()>& job, BatchProgress& progress) {
  running = &progress;
  job();
  running = nullptr;
}

ShownamesForm& FakeWindowFactory::createShownames(Context& context) {
  note(log, "createShownames");
  shownamesWindows_.push_back(std::make_unique<ShownamesWindow>(context));
  shownames = &shownamesWindows_.back()->view;
  shownames->log = log;
  shownames->keepEntries = keepEntries;
  shownamesShown = false;
  return shownamesWindows_.back()->form;
}

void FakeWindowFactory::showShownames() {
  note(log, "showShownames");
  shownamesShown = true;
}

void FakeWindowFactory::closeShownames() {
  note(log, "destroyShownames");
  shownames = nullptr;
  shownamesShown = false;
}

UnnameForm& FakeWindowFactory::createUnname(Context& context) {
  note(log, "createUnname");
  unnameWindows_.push_back(std::make_unique<UnnameWindow>(context));
  unname = &unnameWindows_.back()->view;
  unnameShown = false;
  return unnameWindows_.back()->form;
}

void FakeWindowFactory::showUnname() {
  note(log, "showUnname");
  unnameShown = true;
}

void FakeWindowFactory::closeUnname() {
  note(log, "destroyUnname");
  unname = nullptr;
  unnameShown = false;
}

}  // namespace quorbix::test
