// A headless stand-in for the three windows and a scratch tree that every fuzz target reuses
// for the whole process: a start-up directory (the working files' home), a batch directory
// and a sibling directory that no batch may touch.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "dirlist.h"
#include "mainform.h"
#include "views.h"

namespace quorbix::fuzz {

// Stops the process with a message: libFuzzer records the input as a crash.
[[noreturn]] void fail(const std::string& what);
inline void check(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

class HeadlessShownames : public ShownamesView {
 public:
  void setCaption(ShownamesLabel, const std::string&) override {}
  void clearEntries() override { entries.clear(); }
  void addEntry(std::string_view entry) override { entries.emplace_back(entry); }
  void sortEntries() override { sortNoCase(entries); }
  int entryCount() override { return static_cast<int>(entries.size()); }
  std::string entryText(int i) override { return entries.at(static_cast<std::size_t>(i)); }
  std::vector<int> selectedRows() override { return {}; }
  std::vector<std::string> entries;
};

class HeadlessUnname : public UnnameView {
 public:
  void addItems(const std::vector<std::string>& more) override {
    items.insert(items.end(), more.begin(), more.end());
  }
  std::vector<std::string> items;
};

struct Box {
  std::string prompt;
  std::string title;
};

class HeadlessWindows : public Windows, public MainView {
 public:
  // MainView
  std::string dirPath() override { return dir; }
  void setDirPath(const std::string& path) override { dir = path; }
  int fileCount() override { return static_cast<int>(files.size()); }
  bool fileSelected(int i) override { return selected.at(i); }
  std::string fileName(int i) override { return files.at(i); }
  void refreshFiles() override {}
  std::string fieldText(MainField field) override;
  void setComboText(const std::string& text) override { combo = text; }
  void setSampleCaption(const std::string&) override {}
  void selecttext(MainField) override {}
  void setUndoButtonsVisible(bool visible) override { undoButtonsVisible = visible; }

  // Windows: a window stays alive after it is closed, as a widget freed later does.
  MainView& mainView() override { return *this; }
  ShownamesView& createShownames(ShownamesForm&) override;
  void showShownames() override { shownamesShown = true; }
  void destroyShownames() override {
    shownames = nullptr;
    shownamesShown = false;
  }
  UnnameView& createUnname(UnnameForm&) override;
  void showUnname() override { unnameShown = true; }
  void destroyUnname() override {
    unname = nullptr;
    unnameShown = false;
  }
  int messageBox(const std::string& prompt, const std::string& title, Buttons buttons) override;
  std::string fileDialog(DialogKind kind) override;
  bool startDetached(const std::vector<std::string>&) override { return true; }

  std::string dir;
  std::vector<std::string> files;
  std::vector<bool> selected;
  std::string txtName, txtExt, combo;
  bool undoButtonsVisible = false;
  std::vector<Box> boxes;
  std::deque<std::string> dialogAnswers;  // "" (cancelled) when empty
  HeadlessShownames* shownames = nullptr;
  bool shownamesShown = false;
  HeadlessUnname* unname = nullptr;
  bool unnameShown = false;

 private:
  std::deque<HeadlessShownames> shownamesWindows_;
  std::deque<HeadlessUnname> unnameWindows_;
};

// What one directory holds, for comparing before and after a batch: each entry by name, a
// file by its bytes, a symbolic link by its target, a directory by its inode number (so a
// renamed directory is still known).
struct Entry {
  char type;  // 'f' file, 'l' link, 'd' directory, '?' other
  std::string content;
  bool operator==(const Entry&) const = default;
  auto operator<=>(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;
Snapshot snapshot(const std::string& dir);
// Every directory under `root` (itself included), by inode number, and what it holds.
using Tree = std::map<unsigned long, Snapshot>;
Tree snapshotTree(const std::string& root);
unsigned long inodeOf(const std::string& path);
// The entries of a snapshot without their names, sorted.
std::vector<Entry> contents(const Snapshot& s);

// Replays the journal of a batch on the directory as it was before: each line "new > old"
// renames old to new. Returns an empty text when every line names a rename that was
// possible at its point and the result is `after`; else what went wrong.
std::string replayJournal(Snapshot before, const std::vector<std::string>& journal,
                          const Snapshot& after);

// Checks that every "renlist" line either failed (and is among `failures`) or succeeded (and
// is the undo line of `journal` read back), each exactly once.
void checkAccounting(const std::vector<std::string>& renlist,
                     const std::vector<std::string>& failures,
                     const std::vector<std::string>& journal);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// The scratch tree: <root>/home (made the current directory), <root>/batch with a few files,
// a subdirectory and a link, and <root>/outside, which the link leads into.
class Scratch {
 public:
  Scratch();
  // Empties the tree and lays it out again with the fixed files; returns to home.
  void reset();
  std::string root, home, batch, outside;
};

Scratch& scratch();

// Presses OK in the loaded confirmation window and checks the batch: nothing in the scratch
// tree changed but the directory `target`, whose renames are exactly those its journal
// records; every "renlist" line is in the journal or among the failures; no message was
// shown. Returns the journal's lines.
std::vector<std::string> okAndCheck(MainForm& core, HeadlessWindows& windows,
                                    const std::string& target);

}  // namespace quorbix::fuzz
