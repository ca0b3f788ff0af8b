// SPDX-License-Identifier: GPL-3.0-or-later
// The name Save Undo gives the chosen file when the dialog hands back a name without a
// folder: the whole name is the file's part.
#include <gtest/gtest.h>

#include "names.h"

namespace quorbix {
namespace {

TEST(UndoFileName, NameWithoutFolderIsUpperCasedWhole) {
  const struct {
    const char* chosen;
    const char* name;
  } rows[] = {
      {"batch", "BATCH.und"},
      {"b", "B.und"},
      {"trip.und", "TRIP.UND"},
      {"/batch", "/BATCH.und"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.chosen);
    EXPECT_EQ(undoFileName(row.chosen), row.name);
  }
}

}  // namespace
}  // namespace quorbix
