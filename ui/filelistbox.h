// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's file list File1: the files of one directory that match a pattern, with
// extended multiple selection. The names are kept as the bytes the directory gave, beside
// the shown texts, so a name that is not valid UTF-8 is renamed exactly as it is. A name wider
// than the list is shown whole: the list scrolls sideways, and the entry's tooltip is the
// name.
#pragma once

#include <QListWidget>
#include <string>
#include <vector>

namespace quorbix::ui {

class FileListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit FileListBox(QWidget* parent = nullptr);

  const std::string& directory() const { return dir_; }
  // Moves the list to `dir`, reads it and raises pathChanged().
  void setDirectory(const std::string& dir);
  // Reads the directory again when the pattern differs from the one shown.
  void setPattern(const std::string& pattern);
  // Reads the directory again, keeping the pattern.
  void refresh();
  // The home of the program's working files: the list never offers them.
  void setHiddenHome(const std::string& home) {
    home_ = home;
    if (!dir_.empty()) refresh();
  }

  // The name of entry i, byte for byte.
  const std::string& fileName(int i) const { return names_.at(static_cast<std::size_t>(i)); }
  // The width entry i needs to be shown whole, in pixels.
  int entryWidth(int i) const;

 signals:
  void pathChanged();

 protected:
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class RowDelegate;
  // Finds the widest entry again, which sets the width of every row.
  void measure();

  RowDelegate* rows_;
  std::string dir_;
  std::string pattern_ = "*.*";
  std::string home_;
  std::vector<std::string> names_;
};

}  // namespace quorbix::ui
