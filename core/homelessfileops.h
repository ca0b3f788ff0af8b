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

  std::unique_ptr<LineReader> openRead(const std::string& name) override;
  std::unique_ptr<LineWriter> openWrite(const std::string& name) override;
  std::unique_ptr<Journal> openJournal(const std::string& name) override;
  // The history is no working file: it lives beside the homes and fails on its own.
  std::unique_ptr<HistoryFile> openHistory(const std::string& dir, const std::string& batchDir,
                                           std::time_t started) override {
    return files_.openHistory(dir, batchDir, started);
  }
  void writeWholeFile(const std::string& path, const std::vector<std::string>& lines) override;
  std::string readChosenFile(const std::string& path, std::size_t limit) override;
  int appendLine(const std::string& name, std::string_view line) override;
  bool remove(const std::string& name) override;
  bool exists(const std::string& name) override;
  bool isDirectory(const std::string& path) override { return files_.isDirectory(path); }
  std::string currentDir() override { return files_.currentDir(); }
  void setCurrentDir(const std::string& dir) override { files_.setCurrentDir(dir); }
  std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) override {
    return files_.openBatchDir(dir);
  }

 private:
  static bool workingFile(const std::string& name) { return name.find('/') == std::string::npos; }
  [[noreturn]] void refuse(const char* operation, const std::string& name) const;

  FileOps& files_;
  std::string home_;
  int error_;
};

}  // namespace quorbix
