// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "forms/shownamesform.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix::test {

namespace {

// The home the setup names, entered; or a fresh temporary one, which enters itself.
std::string enterHome(const Session::Setup& setup, std::optional<TempDir>& own) {
  // The constructor of the temporary directory changes into it, so no chdir is needed on this
  // path.
  if (setup.home.empty()) return own.emplace(setup.tag).path();
  if (::chdir(setup.home.c_str()) != 0) {
    throw std::runtime_error("Changing to " + setup.home + ": " + std::strerror(errno));
  }
  return setup.home;
}

}  // namespace

Session::Session(const Setup& setup)
    : home(enterHome(setup, ownHome_)),
      files(setup.files != nullptr ? *setup.files : ownFiles_),
      core(windows, setup.factory != nullptr ? *setup.factory : windows, windows, files) {
  // The fake shows the home before loading, so Form_Load finds a directory already in the view.
  windows.dir = home.path();
  core.Form_Load();
  // Drops what loading itself logged, so a test sees just the calls its own steps cause.
  windows.log.clear();
}

void Session::setBatchDir(const std::string& dir) {
  core.setBatchDir(batchPath(dir));
  core.setUndoDir(batchPath(dir));
}

void Session::setFields(std::string name, std::string ext, std::string digits) {
  // Written straight to the fake's fields, so nothing appears in the log.
  windows.txtName = std::move(name);
  windows.txtExt = std::move(ext);
  windows.combo = std::move(digits);
}

void Session::pressOk() { core.forms().frmShownames().cmdOk_Click(); }

void Session::runBatch(const std::string& dir, const std::vector<std::string>& lines) {
  // Must come before pressOk, because a confirmation window not yet loaded reads this file when it
  // loads.
  writeFile(home / std::string(text::kRenlist), crlf(lines));
  setBatchDir(dir);
  pressOk();
}

}  // namespace quorbix::test
