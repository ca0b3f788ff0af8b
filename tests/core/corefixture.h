// SPDX-License-Identifier: GPL-3.0-or-later
// The core wired to the shared recording fakes and the real file system, for the core tests.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "forms/mainform.h"
#include "rules/fileerror.h"
#include "rules/names.h"
#include "session.h"
#include "system/posixfileops.h"
#include "testfiles.h"

namespace quorbix::test {

// The core over the file system `Files` (the real one, or a wrapper of it that a test
// steers), loaded in a fresh directory, which is the home of its working files.
template <class Files>
struct CoreFixtureOver : ::testing::Test {
  Files files;
  Session session{{.files = &files}};
  const Dir& home = session.home;
  FakeWindows& windows = session.windows;
  MainForm& core = session.core;
};

using CoreFixture = CoreFixtureOver<PosixFileOps>;

}  // namespace quorbix::test
