// SPDX-License-Identifier: GPL-3.0-or-later
// The core wired to the shared recording fakes and the real file system, for the core tests.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "fileerror.h"
#include "linereader.h"
#include "mainform.h"
#include "names.h"
#include "posixfileops.h"
#include "session.h"
#include "testfiles.h"

namespace quorbix::test {

// The core loaded in a fresh directory, which is the home of its working files.
struct CoreFixture : ::testing::Test {
  Session session;
  const Dir& home = session.home;
  FakeWindows& windows = session.windows;
  FileOps& files = session.files;
  MainForm& core = session.core;
};

}  // namespace quorbix::test
