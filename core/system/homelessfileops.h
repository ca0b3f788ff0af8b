// SPDX-License-Identifier: GPL-3.0-or-later
// The file operations of a program whose home for working files could not be made: every
// working file (a bare name) fails with the reason the home failed, naming the file where it
// would have lived, while files the user chose (full paths) work as usual. So a home that is
// missing never sends the working files into whatever directory happens to be current.
#pragma once

#include <string>

#include "fileops.h"

namespace quorbix {

class HomelessFileOps : public FileOps {
 public:
  HomelessFileOps(FileOps& files, std::string home, int error);

  std::unique_ptr<LineReader> openRead(std::string_view name) override;
  std::unique_ptr<LineWriter> openWrite(std::string_view name) override;
  std::unique_ptr<Journal> openJournal(std::string_view name) override;
  // The history is no working file: it lives beside the homes and fails on its own.
  std::unique_ptr<HistoryFile> openHistory(const std::string& dir, const std::string& batchDir,
                                           std::time_t started) override {
    return files_.openHistory(dir, batchDir, started);
  }
  std::vector<std::string> interruptedHistory(const std::string& dir) override {
    return files_.interruptedHistory(dir);
  }
  int markOffered(const std::string& path, std::string& offered) override {
    return files_.markOffered(path, offered);
  }
  void writeWholeFile(const std::string& path, const std::vector<std::string>& lines) override;
  std::string readChosenFile(const std::string& path, std::size_t limit) override;
  int appendLine(std::string_view name, std::string_view line) override;
  bool remove(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool isDirectory(const std::string& path) override { return files_.isDirectory(path); }
  std::string currentDir() override { return files_.currentDir(); }
  void setCurrentDir(const std::string& dir) override { files_.setCurrentDir(dir); }
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override {
    return files_.openBatchDir(dir);
  }

 private:
  static bool workingFile(std::string_view name) {
    return name.find('/') == std::string_view::npos;
  }
  [[noreturn]] void refuse(std::string_view operation, std::string_view name) const;

  FileOps& files_;
  std::string home_;
  int error_;
};

}  // namespace quorbix
