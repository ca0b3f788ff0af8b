// SPDX-License-Identifier: GPL-3.0-or-later
// The program without its windows: the core wired to the recording fakes of the desktop and
// to a file system, loaded in a home of its own. The core tests, the fuzz targets, the
// benchmarks and the tests on mounted file systems all drive the program through it; it
// needs no test framework.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes.h"
#include "fileops.h"
#include "forms/mainform.h"
#include "forms/windowfactory.h"
#include "system/posixfileops.h"
#include "testfiles.h"

namespace quorbix::test {

class Session {
 public:
  struct Setup {
    // The file system the core works on; the real one when null. It must outlive the session.
    FileOps* files = nullptr;
    // The secondary windows the core makes; the fakes' own when null. It must outlive the
    // session.
    WindowFactory* factory = nullptr;
    // The home of the working files, made the current directory before the core loads. Empty:
    // a fresh temporary directory, removed with the session.
    std::string home;
    // Names that temporary directory.
    std::string_view tag = "test";
  };

  // The core loaded (Form_Load) in its home, the directory list showing the home, the log of
  // the fakes empty.
  Session() : Session(Setup{}) {}
  explicit Session(const Setup& setup);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The directory the next batch works in, and the one an undo takes back a batch in, a
  // trailing "/" added where it lacks one.
  void setBatchDir(const std::string& dir);
  // Lists `names` in the file list, those in `picked` selected.
  void showFiles(const std::vector<std::string>& names, const std::vector<std::string>& picked) {
    windows.showFiles(names, picked);
  }
  // The three fields of the main window as the user typed them.
  void setFields(std::string name, std::string ext, std::string digits);
  // The Rename command.
  void pressRename() { core.cmdRename_Click(); }
  // OK in the confirmation window, which loads on the current "renlist" if it is not loaded.
  void pressOk();
  // Runs `lines` as one batch in `dir`: "renlist" written in the home, then OK.
  void runBatch(const std::string& dir, const std::vector<std::string>& lines);

 private:
  // Before the members below: the home is made and entered, and the real file system there,
  // before the core is made.
  std::optional<TempDir> ownHome_;
  PosixFileOps ownFiles_;

 public:
  const Dir home;
  FakeWindows windows;
  FileOps& files;
  MainForm core;
};

}  // namespace quorbix::test
