// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's directory list Dir1: the current directory's ancestors from "/" down, the
// current directory itself, then its subdirectories. Read synchronously, so the file list is
// in step with it by the time a change has been handled.
#pragma once

#include <QListWidget>
#include <string>

namespace quorbix::ui {

class DirListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit DirListBox(QWidget* parent = nullptr);

  // The current directory as bytes, without a trailing "/" (the root stays "/").
  const std::string& path() const { return path_; }
  // Moves the list to `path` and raises changed(). A directory whose subdirectories cannot be
  // read is still entered; it simply shows none.
  void setPath(const std::string& path);

  // Whether `dir` can be listed at all: a drive that fails this cannot be entered.
  static bool canEnter(const std::string& dir);

 signals:
  void changed();

 private:
  void openItem(QListWidgetItem* item);
  void fill();

  std::string path_ = "/";
};

}  // namespace quorbix::ui
