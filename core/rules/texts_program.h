// SPDX-License-Identifier: GPL-3.0-or-later
// What the program says around its windows: the command line (its help, its version, its
// refusals, the FILEs it could not select), a start without a display, and a failure nobody
// foresaw. A line on standard error begins with kCommand and kLineGap.
#pragma once

#include <string_view>

namespace quorbix::text {

// The program's name, as it is typed and as its lines on standard error begin.
inline constexpr std::string_view kCommand = "quorbix";
// Between the program's name, the name it was given and the reason, in a line on standard
// error.
inline constexpr std::string_view kLineGap = ": ";

// --version: kCommand, kVersionGap and the version.
inline constexpr std::string_view kVersionGap = " ";

// --help, laid out by Qt's parser. Qt's text begins with kQtUsage and the name Qt knows the
// program by, then kQtOptions: the name is put in its place before the text is printed.
inline constexpr std::string_view kHelpDescription =
    "Renames many files of one directory in one go, with a preview of every rename and undo.";
inline constexpr std::string_view kHelpShortOption = "h";
inline constexpr std::string_view kHelpLongOption = "help";
inline constexpr std::string_view kHelpOptionTip = "Displays help on commandline options.";
inline constexpr std::string_view kDirectoryArgument = "DIRECTORY";
inline constexpr std::string_view kDirectoryArgumentTip =
    "Where the lists start (default: the current directory).";
inline constexpr std::string_view kFileArgument = "FILE";
inline constexpr std::string_view kFileArgumentTip =
    "Files to select: the lists start in the folder of the first, and the given files of that "
    "folder are selected. Put a name that begins with \"-\" after \"--\".";
// The two make one usage line: [DIRECTORY | FILE...].
inline constexpr std::string_view kDirectorySyntax = "[DIRECTORY";
inline constexpr std::string_view kFileSyntax = "| FILE...]";
inline constexpr std::string_view kQtUsage = "Usage: ";
inline constexpr std::string_view kQtOptions = " [options]";

// Refusals of the command line, after kCommand and kLineGap (and, for the first, the name given
// and kLineGap again). The system's reason follows kCurrentDirUnreadable.
inline constexpr std::string_view kCurrentDirUnreadable = "the current directory cannot be read: ";
inline constexpr std::string_view kNameADirectory = "; name a DIRECTORY to start in";
inline constexpr std::string_view kOneDirectory = "only one DIRECTORY may be given";

// Where --help and --version print, in the message that says a write there failed.
inline constexpr std::string_view kStandardOutput = "standard output";

// FILEs named on the command line that could not be selected at start, one line each: the
// name as given, the separator, the reason.
inline constexpr std::string_view kGivenNotSelected =
    "These files named on the command line could not be selected:";
inline constexpr std::string_view kGivenSeparator = ": ";
inline constexpr std::string_view kGivenMissing = "There is no such file.";
inline constexpr std::string_view kGivenNoCurrentDir =
    "It is named from the current directory, which cannot be read: ";
inline constexpr std::string_view kGivenUnreachable = "It cannot be looked at: ";
inline constexpr std::string_view kGivenIsFolder =
    "It is a folder. A folder is named on its own, as the only name, to start the lists in it.";
inline constexpr std::string_view kGivenOtherFolder = "It is not in ";
inline constexpr std::string_view kGivenOtherFolderEnd = ", the folder the lists start in.";
inline constexpr std::string_view kGivenReadOnly =
    "It is read-only, and the file list leaves read-only files out.";
inline constexpr std::string_view kGivenNotRegular =
    "It is not a regular file or a link to one, and the file list shows only those.";
inline constexpr std::string_view kGivenNameNotListed =
    "Its name holds a line break or \" >\", which the working files cannot carry, so the file "
    "list leaves it out.";
inline constexpr std::string_view kGivenNotListed = "The file list does not show it.";
// After the first of them, the last line counts the others: kGivenMore, the count,
// kGivenMoreEnd.
inline constexpr std::string_view kGivenMore = "... and ";
inline constexpr std::string_view kGivenMoreEnd = " more.";
// Stands for the middle of a long name in that message.
inline constexpr std::string_view kGivenCut = "...";

// No display to open the window on, said in one line on standard error before the program
// ends: kNoDisplay, then kNeitherDisplay, or what became of DISPLAY, kNoDisplayAnd, and what
// became of WAYLAND_DISPLAY. The variable's value goes after each piece ending in "=".
inline constexpr std::string_view kNoDisplay = "quorbix: no display to open the window on: ";
inline constexpr std::string_view kNeitherDisplay = "neither DISPLAY nor WAYLAND_DISPLAY is set";
inline constexpr std::string_view kNoDisplayAnd = ", and ";
inline constexpr std::string_view kXUnset = "DISPLAY is not set";
inline constexpr std::string_view kXFailed = "the X display DISPLAY=";
inline constexpr std::string_view kXFailedEnd = " cannot be opened";
inline constexpr std::string_view kXUnused = "DISPLAY=";
inline constexpr std::string_view kXUnusedEnd = " is used only with QT_QPA_PLATFORM=xcb";
inline constexpr std::string_view kWaylandUnset = "WAYLAND_DISPLAY is not set";
inline constexpr std::string_view kWaylandFailed = "the Wayland display WAYLAND_DISPLAY=";
inline constexpr std::string_view kWaylandFailedEnd = " cannot be reached";
inline constexpr std::string_view kWaylandUnused = "WAYLAND_DISPLAY=";
inline constexpr std::string_view kWaylandUnusedEnd = " is used only with QT_QPA_PLATFORM=wayland";
// A display that Qt could not start on after all: kNoDisplay, kQtNotStarted, the platform Qt
// was told (kQtToldPlatform, the platform, kQtListGap) when it was told one, then each of the
// three variables with its value, kQtListGap between them, and kQtNotStartedEnd.
inline constexpr std::string_view kQtNotStarted = "Qt could not start on it (";
inline constexpr std::string_view kQtToldPlatform = "-platform ";
inline constexpr std::string_view kQtListGap = ", ";
inline constexpr std::string_view kQtDisplay = "DISPLAY=";
inline constexpr std::string_view kQtWaylandDisplay = "WAYLAND_DISPLAY=";
inline constexpr std::string_view kQtPlatform = "QT_QPA_PLATFORM=";
inline constexpr std::string_view kQtNotStartedEnd = ")";

// A failure nobody foresaw, in the message box before the program ends: what the window was
// doing (texts_windows.h), then for a failed file operation kUntrappedGap, the operation,
// kUntrappedFailed, the file, kUntrappedReason and the system's reason; for anything else
// kUntrappedUnexpected, and kUntrappedReason and what is known of it.
inline constexpr std::string_view kUntrappedGap = ": ";
inline constexpr std::string_view kUntrappedFailed = " failed.\nFile: ";
inline constexpr std::string_view kUntrappedReason = "\nReason: ";
inline constexpr std::string_view kUntrappedUnexpected = " failed unexpectedly.";
// The same before there is a window, in a line on standard error after kCommand and kLineGap,
// when not even a reason is known.
inline constexpr std::string_view kUnexpectedFailure = "an unexpected failure";

// Where an installed program finds its help file (kReadme), from the folder of its binary; a
// built one finds it beside the binary.
inline constexpr std::string_view kInstalledHelpDir = "../share/quorbix/";

}  // namespace quorbix::text
