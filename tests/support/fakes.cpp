// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"

#include <algorithm>

#include "system/dirlist.h"

namespace quorbix::test {

namespace {
// Stands in for the desktop by recording calls and giving back what a test prepared. The fakes
// write short lines through one helper to a log that may be absent, and as they can share that
// log, it shows the order of calls across them. Answers to questions and file dialogs come from
// queues that the test fills beforehand, with a default once a queue is empty. The factory builds
// real forms on fake views and points the test at the window loaded last until it is unloaded.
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
  // Reached only by a value outside the three enumerators; the switch has no default.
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
  // Drops the selection of the previous list and keeps both vectors the same length, as
  // fileSelected and fileName use the same index.
  selected.assign(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Selection goes by name, not position: names a, b, a with a picked give true, false, true.
    selected[i] = std::find(picked.begin(), picked.end(), names[i]) != picked.end();
  }
}

Answer FakeDialogs::messageBox(std::string_view prompt, std::string_view title, Buttons buttons) {
  note(log, "message " + std::string(title));
  boxes.push_back({std::string(prompt), std::string(title), buttons});
  // A plain notice returns before the queue is touched, so the queued answers are spent on
  // questions alone.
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
  // Recorded before the answer is chosen, so a cancelled dialog is kept too.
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
  // Indexed by the enum's numeric value, so the order must follow ShownamesLabel: value 1 logs as
  // "Label3".
  static const char* names[] = {"Label1", "Label3", "Label5"};
  note(log, std::string("caption ") + names[static_cast<int>(label)] + " " + caption);
}

void FakeShownames::showEntries(std::vector<std::string> shown) {
  // The sizes are read before the move below, which leaves the vector without a dependable size.
  shownCount = shown.size();
  problems.assign(keepEntries ? shown.size() : 0, std::string());
  if (keepEntries) {
    entries = std::move(shown);
  } else {
    entries.clear();
  }
}

void FakeShownames::markEntries(const std::vector<EntryProblem>& marks) {
  // Without kept entries there are no problem slots, and at() below would throw for any row.
  if (!keepEntries) return;
  for (const EntryProblem& mark : marks) {
    problems.at(static_cast<std::size_t>(mark.row)) = mark.problem;
  }
}

void FakeShownames::run(const std::function<void()>& job, BatchProgress& progress) {
  // Set before the job starts, so that a hook called from inside the batch can reach its progress.
  running = &progress;
  job();
  running = nullptr;
}

MadeWindow<ShownamesForm> FakeWindowFactory::makeShownames(const ShownamesUses& uses) {
  note(log, "createShownames");
  // Held by pointer so that a window keeps its address when the vector grows; its form and the
  // pointers handed to tests refer into it.
  shownamesWindows_.push_back(std::make_unique<ShownamesWindow>(*this, uses));
  ShownamesWindow& window = *shownamesWindows_.back();
  shownames = &window.view;
  // The view has neither log nor keepEntries until its constructor is done, so both are set here,
  // before the caller gets the form.
  shownames->log = log;
  shownames->keepEntries = keepEntries;
  shownamesShown = false;
  return {window, window.form};
}

void FakeWindowFactory::ShownamesWindow::showWindow() {
  note(factory.log, "showShownames");
  factory.shownamesShown = true;
}

// Clears what tests look at but leaves the object in the factory's vector, so a handler of its
// form can still return into live members.
void FakeWindowFactory::ShownamesWindow::unloadWindow() {
  note(factory.log, "destroyShownames");
  factory.shownames = nullptr;
  factory.shownamesShown = false;
}

MadeWindow<UnnameForm> FakeWindowFactory::makeUnname(const UnnameUses& uses) {
  note(log, "createUnname");
  // A new window is made at each call; earlier ones stay in the vector, and the pointer moves to
  // the newest.
  unnameWindows_.push_back(std::make_unique<UnnameWindow>(*this, uses));
  UnnameWindow& window = *unnameWindows_.back();
  unname = &window.view;
  unnameShown = false;
  return {window, window.form};
}

void FakeWindowFactory::UnnameWindow::showWindow() {
  note(factory.log, "showUnname");
  factory.unnameShown = true;
}

void FakeWindowFactory::UnnameWindow::unloadWindow() {
  note(factory.log, "destroyUnname");
  factory.unname = nullptr;
  factory.unnameShown = false;
}

}  // namespace quorbix::test
