// A recording fake of the three windows, and a temporary-directory fixture.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileerror.h"
#include "linesplitter.h"
#include "mainform.h"
#include "names.h"
#include "posixfileops.h"
#include "views.h"

namespace quorbix::test {

// A fresh directory under the system's temporary directory, made the current directory
// for the test (the working files live in the start-up directory) and removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The directory with its trailing "/".
  std::string dir() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previousCwd_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// The names in a directory, sorted bytewise.
std::vector<std::string> listDir(const std::string& path);
// Lines joined with CR LF after each.
std::string crlf(const std::vector<std::string>& lines);

struct MessageBoxCall {
  std::string prompt;
  std::string title;
  Buttons buttons;
};

class FakeShownames : public ShownamesView {
 public:
  void setCaption(ShownamesLabel label, const std::string& caption) override;
  void clearEntries() override { entries.clear(); }
  void addEntry(std::string_view entry) override { entries.emplace_back(entry); }
  void sortEntries() override;
  int entryCount() override { return static_cast<int>(entries.size()); }
  std::string entryText(int i) override { return entries.at(static_cast<std::size_t>(i)); }
  std::vector<int> selectedRows() override { return selected; }

  std::map<ShownamesLabel, std::string> captions;
  std::vector<std::string> entries;
  std::vector<int> selected;
  std::vector<std::string>* log = nullptr;
};

class FakeUnname : public UnnameView {
 public:
  void addItems(const std::vector<std::string>& more) override {
    items.insert(items.end(), more.begin(), more.end());
  }
  std::vector<std::string> items;
};

class FakeWindows : public Windows, public MainView {
 public:
  // MainView
  std::string dirPath() override { return dir; }
  void setDirPath(const std::string& path) override;
  int fileCount() override { return static_cast<int>(files.size()); }
  bool fileSelected(int i) override { return selected.at(i); }
  std::string fileName(int i) override { return files.at(i); }
  void refreshFiles() override;
  std::string fieldText(MainField field) override;
  void setComboText(const std::string& text) override { combo = text; }
  void setSampleCaption(const std::string& caption) override { sample = caption; }
  void selecttext(MainField texttoselect) override;
  void setUndoButtonsVisible(bool visible) override;

  // Windows
  MainView& mainView() override { return *this; }
  ShownamesView& createShownames(ShownamesForm& form) override;
  void showShownames() override;
  void destroyShownames() override;
  UnnameView& createUnname(UnnameForm& form) override;
  void showUnname() override;
  void destroyUnname() override;
  int messageBox(const std::string& prompt, const std::string& title, Buttons buttons) override;
  std::string fileDialog(DialogKind kind) override;
  bool startDetached(const std::vector<std::string>& argv) override;

  // Lists `names` in the file list, those in `picked` selected.
  void showFiles(const std::vector<std::string>& names, const std::vector<std::string>& picked);

  // Main window state.
  std::string dir;
  std::vector<std::string> files;
  std::vector<bool> selected;
  std::string txtName, txtExt, combo;
  std::string sample;
  bool undoButtonsVisible = false;

  // What the fake was asked, in order ("message OOPS !", "selecttext txtExt", ...).
  std::vector<std::string> log;
  std::vector<MessageBoxCall> boxes;
  std::deque<int> yesNoAnswers;           // kYes when empty
  std::deque<std::string> dialogAnswers;  // "" (cancelled) when empty
  std::vector<DialogKind> dialogs;
  std::vector<std::vector<std::string>> started;
  bool startSucceeds = true;

  FakeShownames* shownames = nullptr;  // the loaded confirmation window, if any
  bool shownamesShown = false;
  FakeUnname* unname = nullptr;
  bool unnameShown = false;

 private:
  std::vector<std::unique_ptr<FakeShownames>> shownamesWindows_;
  std::vector<std::unique_ptr<FakeUnname>> unnameWindows_;
};

// The core wired to the fake windows and the real file system, loaded in a fresh directory.
struct CoreFixture : ::testing::Test {
  CoreFixture();
  TempDir home;
  FakeWindows windows;
  PosixFileOps files;
  MainForm core{windows, files};
};

}  // namespace quorbix::test
