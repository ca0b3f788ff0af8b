// SPDX-License-Identifier: GPL-3.0-or-later
// The ReadMe command starts a viewer on the right file and never blocks or ends the program.
#include "forms/help.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "corefixture.h"
#include "rules/texts.h"

namespace quorbix::test {
namespace {

std::string viewer() { return onPath("notepad") ? "notepad" : "xdg-open"; }

TEST_F(CoreFixture, ReadmeOpensTheLocalCopyElseTheInstalledOne) {
  core.setInstalledReadme("/opt/quorbix/share/quorbix/readme.txt");
  core.cmdHelp_Click();
  ASSERT_EQ(windows.started.size(), 1u);
  EXPECT_EQ(windows.started[0][1], "/opt/quorbix/share/quorbix/readme.txt");

  writeFile(home / "readme.txt", "help\r\n");
  core.cmdHelp_Click();
  ASSERT_EQ(windows.started.size(), 2u);
  EXPECT_EQ(windows.started[1][1], "readme.txt");
  EXPECT_EQ(windows.started[1][0], viewer());
  EXPECT_TRUE(windows.boxes.empty());
}

// Found nowhere: the viewer still gets a file name, and says itself that it is missing.
TEST_F(CoreFixture, ReadmeWithoutInstalledPathOrLocalCopyStillNamesTheFile) {
  core.setInstalledReadme("");
  core.cmdHelp_Click();
  ASSERT_EQ(windows.started.size(), 1u);
  EXPECT_EQ(windows.started[0], (std::vector<std::string>{viewer(), "readme.txt"}));
  EXPECT_TRUE(windows.boxes.empty());
}

TEST_F(CoreFixture, ViewerThatCannotStartIsReportedAndTheProgramGoesOn) {
  windows.startSucceeds = false;
  core.setInstalledReadme("/usr/share/quorbix/readme.txt");
  core.cmdHelp_Click();
  ASSERT_EQ(windows.boxes.size(), 1u);
  EXPECT_NE(windows.boxes[0].prompt.find("could not be started"), std::string::npos);
  EXPECT_EQ(windows.boxes[0].prompt,
            std::string(text::kHelpFailed) + windows.started.at(0)[0] + " " +
                windows.started.at(0)[1] +
                "\rThe help is the plain-text file /usr/share/quorbix/readme.txt, which any text "
                "editor opens.");
  EXPECT_EQ(windows.boxes[0].title, std::string(text::kTitleProgram));
  EXPECT_EQ(windows.boxes[0].buttons, Buttons::Ok);
  // The program goes on: the next ReadMe tries again.
  windows.startSucceeds = true;
  core.cmdHelp_Click();
  EXPECT_EQ(windows.started.size(), 2u);
  EXPECT_EQ(windows.boxes.size(), 1u);
}

// Without a viewer the message says where the file is, so the user can open it another way:
// each copy the viewer could have been given is a row.
TEST_F(CoreFixture, ViewerThatCannotStartTellsWhereTheHelpFileIs) {
  windows.startSucceeds = false;
  struct Row {
    const char* name;
    const char* installed;
    bool localCopy;
    std::string where;  // the last line of the message
  };
  const std::string editor = ", which any text editor opens.";
  const Row rows[] = {
      {"the installed copy", "/opt/q/share/quorbix/readme.txt", false,
       "The help is the plain-text file /opt/q/share/quorbix/readme.txt" + editor},
      {"the local copy, by its full path", "/opt/q/share/quorbix/readme.txt", true,
       "The help is the plain-text file " + (home / "readme.txt") + editor},
      {"no copy at all", "", false,
       "No copy of the help file readme.txt was found either: it is installed with the "
       "program, in share/quorbix beside its bin folder."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    windows.boxes.clear();
    ::unlink((home / "readme.txt").c_str());
    if (row.localCopy) writeFile(home / "readme.txt", "help\r\n");
    core.setInstalledReadme(row.installed);
    core.cmdHelp_Click();
    ASSERT_EQ(windows.boxes.size(), 1u);
    const std::string& prompt = windows.boxes[0].prompt;
    const std::size_t cr = prompt.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_EQ(prompt.substr(0, cr).rfind(std::string(text::kHelpFailed), 0), 0u);
    EXPECT_EQ(prompt.substr(cr + 1), row.where);
  }
}

// Sets PATH for the life of the object, and puts the old value back.
class PathSetting {
 public:
  explicit PathSetting(const std::optional<std::string>& value) {
    if (const char* old = ::getenv("PATH")) old_ = old;
    if (value) {
      ::setenv("PATH", value->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  ~PathSetting() {
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  PathSetting(const PathSetting&) = delete;
  PathSetting& operator=(const PathSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

// Which viewer the command starts depends on this search, so each way of reading PATH is a
// row: the last entry, an empty entry (the current directory), a file that cannot be run.
TEST(OnPath, SearchesEveryEntryForAnExecutable) {
  TempDir dir;  // also the current directory
  for (const char* sub : {"first", "last"}) ASSERT_EQ(::mkdir((dir / sub).c_str(), 0755), 0);
  writeFile(dir / "last/viewer", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((dir / "last/viewer").c_str(), 0755), 0);
  writeFile(dir / "first/plain", "not a program\n");
  ASSERT_EQ(::chmod((dir / "first/plain").c_str(), 0644), 0);
  writeFile(dir / "here", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((dir / "here").c_str(), 0755), 0);

  struct Row {
    const char* name;
    std::optional<std::string> path;
    const char* program;
    bool found;
  };
  const std::string first = dir / "first", last = dir / "last";
  const Row rows[] = {
      {"in the last entry", first + ":" + last, "viewer", true},
      {"in no entry", first + ":" + last, "here", false},
      {"not executable", first + ":" + last, "plain", false},
      {"empty entry is the current directory", first + "::" + last, "here", true},
      {"no PATH at all", std::nullopt, "viewer", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PathSetting setting(row.path);
    EXPECT_EQ(onPath(row.program), row.found);
  }
}

}  // namespace
}  // namespace quorbix::test
