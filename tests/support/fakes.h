// SPDX-License-Identifier: GPL-3.0-or-later
// Recording fakes of what the core asks of the desktop: the main window's controls, the
// modal dialogs, and the secondary windows with their forms. Each keeps what it was asked,
// in order, in a log it may share with the others ("message OOPS !", "selecttext txtExt",
// "createShownames", ...). Used by the core tests, the window tests, the fuzz targets, the
// crash test's child and the benchmarks alike.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/batchprogress.h"
#include "dialogs.h"
#include "forms/shownamesform.h"
#include "forms/unnameform.h"
#include "forms/windowfactory.h"
#include "hookedfileops.h"
#include "views.h"

namespace quorbix::test {

using Log = std::vector<std::string>;

class FakeMainView : public MainView {
 public:
  std::string dirPath() override { return dir; }
  void setDirPath(const std::string& path) override;
  int fileCount() override { return static_cast<int>(files.size()); }
  bool fileSelected(int i) override { return selected.at(static_cast<std::size_t>(i)); }
  std::string fileName(int i) override { return files.at(static_cast<std::size_t>(i)); }
  void refreshFiles() override;
  std::string fieldText(MainField field) override;
  void setDigits(std::string_view text) override { combo = text; }
  void setSampleCaption(std::string_view caption) override { sample = caption; }
  void selecttext(MainField texttoselect) override;
  void setUndoButtonsVisible(bool visible) override;

  // Lists `names` in the file list, those in `picked` selected.
  void showFiles(const std::vector<std::string>& names, const std::vector<std::string>& picked);
  // Every name listed and selected.
  void selectAll(const std::vector<std::string>& names) { showFiles(names, names); }

  std::string dir;
  std::vector<std::string> files;
  std::vector<bool> selected;
  std::string txtName, txtExt, combo;
  std::string sample;
  bool undoButtonsVisible = false;
  Log* log = nullptr;
};

struct MessageBoxCall {
  std::string prompt;
  std::string title;
  Buttons buttons;
};

class FakeDialogs : public Dialogs {
 public:
  Answer messageBox(std::string_view prompt, std::string_view title, Buttons buttons) override;
  std::string fileDialog(DialogKind kind, const std::string& startDir,
                         const std::vector<std::string>& places) override;
  bool startDetached(const std::vector<std::string>& argv) override;

  std::vector<MessageBoxCall> boxes;
  std::deque<Answer> yesNoAnswers;        // Yes when empty
  std::deque<std::string> dialogAnswers;  // "" (cancelled) when empty
  std::vector<DialogKind> dialogs;
  std::vector<std::string> dialogStartDirs;            // the start folder of each dialog
  std::vector<std::vector<std::string>> dialogPlaces;  // the side-bar places of each dialog
  std::vector<std::vector<std::string>> started;
  bool startSucceeds = true;
  Log* log = nullptr;

 protected:
  // Keeps what a file dialog was asked with.
  void noteDialog(DialogKind kind, const std::string& startDir,
                  const std::vector<std::string>& places);
};

// Runs its batch inline, as the window does with a batch that ends within half a second.
class FakeShownames : public ShownamesView, public BatchRunner {
 public:
  void setCaption(ShownamesLabel label, const std::string& caption) override;
  void showEntries(std::vector<std::string> shown) override;
  void markEntries(const std::vector<EntryProblem>& marks) override;
  int entryCount() override { return static_cast<int>(entries.size()); }
  std::string entryText(int i) override { return entries.at(static_cast<std::size_t>(i)); }
  std::vector<int> selectedRows() override { return selected; }

  std::map<ShownamesLabel, std::string> captions;
  std::vector<std::string> entries;   // in the order shown
  std::vector<std::string> problems;  // beside each entry: why it would fail, or empty
  std::size_t shownCount = 0;         // how many entries the last showEntries gave
  // False: entries are counted, not kept, so a benchmark measures the core's memory alone.
  bool keepEntries = true;
  std::vector<int> selected;
  Log* log = nullptr;

  // BatchRunner
  void run(const std::function<void()>& job, BatchProgress& progress) override;
  // The batch's progress while it runs (a test's hook may ask it to stop), else null.
  BatchProgress* running = nullptr;
};

class FakeUnname : public UnnameView {
 public:
  void addItems(const std::vector<std::string>& more,
                const std::vector<std::string>& why) override {
    items.insert(items.end(), more.begin(), more.end());
    reasons.insert(reasons.end(), why.begin(), why.end());
    reasons.resize(items.size());
  }
  std::vector<std::string> items;
  std::vector<std::string> reasons;  // beside each item, empty where not known
};

// Makes the secondary windows as fake views with real forms. An unloaded window and its form
// stay alive until the factory goes, as a window unloaded from its own handler does.
class FakeWindowFactory : public WindowFactory {
 public:
  MadeWindow<ShownamesForm> makeShownames(const ShownamesUses& uses) override;
  MadeWindow<UnnameForm> makeUnname(const UnnameUses& uses) override;

  FakeShownames* shownames = nullptr;  // the loaded confirmation window, if any
  bool keepEntries = true;             // given to each confirmation window made
  bool shownamesShown = false;
  FakeUnname* unname = nullptr;
  bool unnameShown = false;
  Log* log = nullptr;

 private:
  struct ShownamesWindow final : SecondaryWindow {
    ShownamesWindow(FakeWindowFactory& made, const ShownamesUses& uses)
        : factory(made), form(uses, view, view) {}
    void showWindow() override;
    void unloadWindow() override;
    FakeWindowFactory& factory;
    FakeShownames view;
    ShownamesForm form;
  };
  struct UnnameWindow final : SecondaryWindow {
    UnnameWindow(FakeWindowFactory& made, const UnnameUses& uses)
        : factory(made), form(uses, view) {}
    void showWindow() override;
    void unloadWindow() override;
    FakeWindowFactory& factory;
    FakeUnname view;
    UnnameForm form;
  };
  std::vector<std::unique_ptr<ShownamesWindow>> shownamesWindows_;
  std::vector<std::unique_ptr<UnnameWindow>> unnameWindows_;
};

// The three fakes together, sharing one log: what a test of the core talks to.
class FakeWindows : public FakeMainView, public FakeDialogs, public FakeWindowFactory {
 public:
  FakeWindows() {
    FakeMainView::log = &log;
    FakeDialogs::log = &log;
    FakeWindowFactory::log = &log;
  }
  FakeWindows(const FakeWindows&) = delete;
  FakeWindows& operator=(const FakeWindows&) = delete;
  Log log;
};

// The real file system, recording the result of every rename the OK command asks for.
class RecordingFileOps : public HookedFileOps {
 public:
  RecordingFileOps() {
    afterRename = [this](const std::string&, int result) { renameResults.push_back(result); };
  }
  std::vector<int> renameResults;
};

}  // namespace quorbix::test
