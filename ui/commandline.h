// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: quorbix [DIRECTORY | FILE...], --help, --version. Read before
// any window exists, so that --help, --version and a wrong argument need no display.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quorbix::ui {

// The exit statuses of the program.
enum ExitStatus : int {
  kExitOk = 0,          // the window was closed, or --help or --version was given
  kExitFailed = 1,      // a working file failed, --help or --version could not be written to
                        // standard output, or something else that was not foreseen
  kExitBadCommand = 2,  // the command line cannot be used
  kExitNoDisplay = 3,   // no display to show the window on
};

// A FILE named on the command line, looked up before the window exists. Its folder is the one
// the system finds, so "link/../a.txt" is the a.txt that `ls link/../a.txt` shows, beside the
// link's target; its last part is not followed, since the file list shows a link as itself.
struct GivenFile {
  std::string given;  // as it was given, byte for byte
  std::string path;   // dir and name; empty when its folder was not found
  std::string dir;    // the folder that holds it, absolute, as found; empty when not found
  std::string name;   // its last part, the name the file list would show
  int error = 0;      // the errno of looking it up; 0 when it is there
  bool isDir = false;
  bool noCurrentDir = false;  // named from the current directory, which cannot be read
};

struct CommandLine {
  bool run = false;      // false: print `output` (stdout) or `error` (stderr) and exit
  int status = 0;        // the exit status when not run: kExitOk or kExitBadCommand
  std::string output;    // --help or --version text
  std::string error;     // one line naming the argument and the reason
  std::string listsDir;  // where the lists start: DIRECTORY, the first FILE's folder, else the
                         // current directory
  std::vector<GivenFile> files;  // the FILEs, in the order given; empty for DIRECTORY
};

// `args` as the program got them (bytes), the program's name first; `cwd` the current
// directory, or empty with `cwdError` its errno when it cannot be read (it was removed).
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::string& cwd,
                             int cwdError = 0);

// The current directory, or empty with `error` set when it cannot be read.
std::string currentDirectory(int& error);

// Why a FILE given on the command line is not selected, in the program's own words; empty when
// nothing is known against it before the file list has looked. `listsDir` is where the lists
// start.
std::string givenFileProblem(const GivenFile& file, const std::string& listsDir);
// Why the file list, having read the folder, does not show a FILE that is there.
std::string_view notListedReason(const GivenFile& file);

// A FILE that could not be selected, as the start-up message names it: as given, and why.
struct NotSelected {
  std::string given;
  std::string why;
};
// The start-up message can name this many FILEs and still fit on a screen.
inline constexpr std::size_t kGivenNamedAtMost = 20;
// A name or folder longer than this many bytes is shown in the message as its start, "..."
// and its end, so that no line of the message fills the screen either.
inline constexpr std::size_t kGivenShownBytes = 60;
// The start-up message about the FILEs not selected; empty when there are none. It names the
// first kGivenNamedAtMost and counts the rest.
std::string notSelectedMessage(const std::vector<NotSelected>& files);

// Prints what a command line that does not run the window says, and gives the exit status: a
// refusal on `err`; --help or --version on `out`, which it then closes, so that a write the
// system took only to fail later counts too. A write to `out` that fails is said on `err` and
// gives kExitFailed, so a script that reads the version knows it got none.
int printAnswer(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace quorbix::ui
