// SPDX-License-Identifier: GPL-3.0-or-later
// The core wired to the shared recording fakes and the real file system, for the core tests.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "fileerror.h"
#include "mainform.h"
#include "names.h"
#include "posixfileops.h"
#include "testfiles.h"

namespace quorbix::test {

// The core loaded in a fresh directory, which is the home of its working files.
struct CoreFixture : ::testing::Test {
  CoreFixture() {
    windows.dir = home.path();
    core.Form_Load();
    windows.log.clear();
  }
  TempDir home;
  FakeWindows windows;
  PosixFileOps files;
  MainForm core{windows, windows, windows, files};
};

}  // namespace quorbix::test
