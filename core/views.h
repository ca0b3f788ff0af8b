// SPDX-License-Identifier: GPL-3.0-or-later
// What the core needs of each of the three windows: reading and setting their controls.
// The Qt windows implement these; tests use recording fakes. No toolkit type crosses this
// line: texts are byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// The three fields a new name is made from: the name template, the new extension and the
// digit count of the sequence number.
enum class MainField { Name, Extension, Digits };
// The confirmation window's captions: the line above the list after a removal ("Selected N
// files in: ..."), the batch directory, and the number of files.
enum class ShownamesLabel { Heading, Directory, Count };

class MainView {
 public:
  virtual ~MainView() = default;
  virtual std::string dirPath() = 0;
  // Moves the directory list; the file list follows it.
  virtual void setDirPath(const std::string& path) = 0;
  virtual int fileCount() = 0;
  virtual bool fileSelected(int i) = 0;
  // The file name of entry i, byte for byte as read from the directory.
  virtual std::string fileName(int i) = 0;
  virtual void refreshFiles() = 0;
  virtual std::string fieldText(MainField field) = 0;
  virtual void setDigits(std::string_view text) = 0;
  virtual void setSampleCaption(std::string_view caption) = 0;
  // Makes a text box visible and enabled, focuses it and selects its whole text.
  virtual void selecttext(MainField texttoselect) = 0;
  virtual void setUndoButtonsVisible(bool visible) = 0;
};

// An entry of the confirmation list whose rename would fail if OK were pressed now: its
// row, from 0, in the order shown, and why, in plain words.
struct EntryProblem {
  int row;
  std::string problem;
};

class ShownamesView {
 public:
  virtual ~ShownamesView() = default;
  virtual void setCaption(ShownamesLabel label, const std::string& caption) = 0;
  // List1 keeps its entries' bytes beside what it shows. The entries come sorted as the list
  // shows them and replace all it showed, unmarked.
  virtual void showEntries(std::vector<std::string> entries) = 0;
  // Marks the entries of these rows as ones that would fail, each showing its problem.
  virtual void markEntries(const std::vector<EntryProblem>& problems) = 0;
  virtual int entryCount() = 0;
  // The bytes of entry i, from 0, in the order shown.
  virtual std::string entryText(int i) = 0;
  // Positions of the selected entries, from 0, in the order shown.
  virtual std::vector<int> selectedRows() = 0;
};

class UnnameView {
 public:
  virtual ~UnnameView() = default;
  // Adds items below those List1 shows; `reasons` (as many, or none) says why each failed,
  // empty where that is not known.
  virtual void addItems(const std::vector<std::string>& items,
                        const std::vector<std::string>& reasons) = 0;
};

}  // namespace quorbix
