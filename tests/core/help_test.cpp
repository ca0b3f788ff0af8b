// The ReadMe command starts a viewer on the right file and never blocks or ends the program.
#include "help.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace quorbix::test {
namespace {

using Argv = std::vector<std::string>;

TEST(HelpCommand, ViewerAndFile) {
  EXPECT_EQ(helpCommand(true, true, "/usr/share/quorbix/readme.txt"),
            (Argv{"notepad", "readme.txt"}));
  EXPECT_EQ(helpCommand(false, true, "/usr/share/quorbix/readme.txt"),
            (Argv{"xdg-open", "readme.txt"}));
  EXPECT_EQ(helpCommand(false, false, "/usr/share/quorbix/readme.txt"),
            (Argv{"xdg-open", "/usr/share/quorbix/readme.txt"}));
  // Found nowhere: the viewer still gets a file name, and says itself that it is missing.
  EXPECT_EQ(helpCommand(false, false, ""), (Argv{"xdg-open", "readme.txt"}));
}

TEST_F(CoreFixture, ReadmeOpensTheLocalCopyElseTheInstalledOne) {
  core.setInstalledReadme("/opt/quorbix/share/quorbix/readme.txt");
  core.cmdHelp_Click();
  ASSERT_EQ(windows.started.size(), 1u);
  EXPECT_EQ(windows.started[0][1], "/opt/quorbix/share/quorbix/readme.txt");

  writeFile(home / "readme.txt", "help\r\n");
  core.cmdHelp_Click();
  ASSERT_EQ(windows.started.size(), 2u);
  EXPECT_EQ(windows.started[1][1], "readme.txt");
  EXPECT_EQ(windows.started[1][0], onPath("notepad") ? "notepad" : "xdg-open");
  EXPECT_TRUE(windows.boxes.empty());
}

TEST_F(CoreFixture, ViewerThatCannotStartIsReportedAndTheProgramGoesOn) {
  windows.startSucceeds = false;
  core.cmdHelp_Click();
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_NE(windows.boxes[0].prompt.find("could not be started"), std::string::npos);
}

TEST(OnPath, FindsExecutables) {
  EXPECT_TRUE(onPath("sh"));
  EXPECT_FALSE(onPath("no-such-program-quorbix"));
}

}  // namespace
}  // namespace quorbix::test
