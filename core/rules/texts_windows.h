// SPDX-License-Identifier: GPL-3.0-or-later
// What the three windows show of their own: captions, tooltips, what screen readers call the
// controls without a caption, and what each command is called when it fails in a way nobody
// foresaw ("Renaming the files failed unexpectedly."). One namespace per window, its
// constants named after its controls; what the windows' procedures say in message boxes and
// list entries is in texts.h.
#pragma once

#include <array>
#include <string_view>

namespace quorbix::text {

// The same in every window.
inline constexpr std::string_view kReadMe = "Read&Me";
inline constexpr std::string_view kReadMeTip = "Click me to refer to the 'Readme'.";
inline constexpr std::string_view kOk = "&OK";
inline constexpr std::string_view kOpeningHelp = "Opening the help";

// frmMain. Its caption is kTitleProgram, which the core's messages are titled with too.
namespace main {

inline constexpr std::string_view kDrive1Tip = "Select a drive here.";
inline constexpr std::string_view kDir1Tip = "Select path here.";
inline constexpr std::string_view kFile1Tip = "Select file(s) here.";
// The three lists have no caption; screen readers call them by these names.
inline constexpr std::string_view kDrive1Name = "Drive";
inline constexpr std::string_view kDir1Name = "Directories";
inline constexpr std::string_view kFile1Name = "Files";

inline constexpr std::string_view kTxtNameTip =
    "Type in a new name for the files you select (if you want).";
inline constexpr std::string_view kTxtExtTip =
    "Enter a new extension here, if you want to change the extension.";
inline constexpr std::string_view kTxtPattern = "*.*";
inline constexpr std::string_view kTxtPatternTip =
    "Use this to select an extension pattern you want displayed below.";
// The digit counts, in the order listed; the one selected at load is kStartDigits.
inline constexpr std::array<std::string_view, 5> kCombo1Items = {"0", "1", "2", "3", "4"};
inline constexpr std::string_view kCombo1Tip =
    "Use this to select how many numbers you'd like in the new filenames.";

inline constexpr std::string_view kLabel1 = "New name:";
// Two full stops at its end.
inline constexpr std::string_view kLabel1Tip =
    "HI ! I'm another label ! Have you met my brother ? He lives upstairs..";
inline constexpr std::string_view kLabel2 = "New ext:";
inline constexpr std::string_view kLabel2Tip = "Noonynoonynoonynoo...";
inline constexpr std::string_view kLabel3 = "Numbering:";
inline constexpr std::string_view kLabel3Tip = "We labels are numerous, eh ?";
inline constexpr std::string_view kLabel4 = "Sample output:";
inline constexpr std::string_view kLabel4Tip =
    "I'm not much, but check out my next-door neighbor (--->)";
// Replaced by kStartSample at load.
inline constexpr std::string_view kLblSample = "SAMPLE";
inline constexpr std::string_view kLblSampleTip =
    "I will display a sample of how your files will look when renamed.";
inline constexpr std::string_view kLabel5 = "File pattern:";
// Two blanks after "me,".
inline constexpr std::string_view kLabel5Tip =
    "HELLO ! I'm a label ! you can't really do anything with me,  but check out the text box "
    "to the right.";

inline constexpr std::string_view kCmdRename = "&Rename";
inline constexpr std::string_view kCmdRenameTip = "Uhhhh-huh-huh-huh...";
// Begins with a blank.
inline constexpr std::string_view kCmdundoprev = " Undo &Previous";
inline constexpr std::string_view kCmdundoprevTip =
    "Use this button to undo a previous rename process (see 'Readme' for details)";
inline constexpr std::string_view kCmdUndo = "&UNDO";
inline constexpr std::string_view kCmdUndoTip =
    "If this button is visible, you can undo the last rename process.";
inline constexpr std::string_view kCmdSaveUndo = "&Save Undo";
inline constexpr std::string_view kCmdSaveUndoTip =
    "Use this button to save the undo list to a desired file, for later use.";
inline constexpr std::string_view kCmdExit = "E&XIT";
inline constexpr std::string_view kCmdExitTip = "DUH !";
inline constexpr std::string_view kCmdHelp = kReadMe;
inline constexpr std::string_view kCmdHelpTip = kReadMeTip;

// What the window was doing when a failure nobody foresaw ended the program.
inline constexpr std::string_view kStarting = "Starting Quorbix";
inline constexpr std::string_view kOfferingInterrupted = "Offering back an interrupted batch";
inline constexpr std::string_view kShowingSample = "Showing the sample output";
inline constexpr std::string_view kPlanning = "Planning the renames";
inline constexpr std::string_view kUndoingLast = "Undoing the last batch";
inline constexpr std::string_view kSavingUndo = "Saving the undo file";
inline constexpr std::string_view kUndoingSaved = "Undoing a saved batch";
inline constexpr std::string_view kClosing = "Closing Quorbix";

}  // namespace main

// frmShownames, the confirmation window.
namespace shownames {

inline constexpr std::string_view kCaption = "SHOW NAMES";

inline constexpr std::string_view kCmdOk = kOk;
inline constexpr std::string_view kCmdOkTip = "Click me to rename the files !";
inline constexpr std::string_view kCmdCancel = "&CANCEL";
inline constexpr std::string_view kCmdCancelTip =
    "Click me, and no changes will be made to the files !";
inline constexpr std::string_view kCmdRemove = "&Remove from list";
inline constexpr std::string_view kCmdRemoveTip =
    "Select the files in the list that you don't want renamed, then click me !";
inline constexpr std::string_view kCmdHelp = kReadMe;
inline constexpr std::string_view kCmdHelpTip = kReadMeTip;

// The top row: Label4, the count Label5, Label1; under it the directory Label3. The load puts
// the count and the directory in place of "50" and "PATH".
inline constexpr std::string_view kLabel4 = "Selected";
inline constexpr std::string_view kLabel4Tip = "Ditty-deedoodoodeedoodoo...";
inline constexpr std::string_view kLabel5 = "50";
inline constexpr std::string_view kLabel5Tip =
    "This will show how many files you've selected to rename.";
inline constexpr std::string_view kLabel1 = "files in:";
inline constexpr std::string_view kLabel1Tip = "You are reading a tool-tip text.";
inline constexpr std::string_view kLabel3 = "PATH";
inline constexpr std::string_view kLabel3Tip = "This shows the path of the selected files.";
inline constexpr std::string_view kLabel2 = "ARE YOU SURE ???";
inline constexpr std::string_view kLabel2Tip = "Are you sure ?";

inline constexpr std::string_view kList1Tip =
    "Seen here are the names of the files you selected, and how they will be renamed.";
// What screen readers call the list, which has no caption.
inline constexpr std::string_view kList1Name = "Planned renames";

// What the window was doing when a failure nobody foresaw ended the program.
inline constexpr std::string_view kRenaming = "Renaming the files";
inline constexpr std::string_view kClosing = "Closing the confirmation window";
inline constexpr std::string_view kRemoving = "Removing entries from the list";

}  // namespace shownames

// frmUnname, the failure window, and the file dialog it owns for every command.
namespace unname {

inline constexpr std::string_view kCaption = "Files not renamed:";

inline constexpr std::string_view kLabel1 = "These could not be renamed:";
// The tooltip of the list and of its heading, with its one quote mark before Readme.
inline constexpr std::string_view kList1Tip =
    "Show here are the files that could not be renamed, for whatever reason (see the 'Readme "
    "for more info)";
// What screen readers call the list, whose heading is no caption of its own.
inline constexpr std::string_view kList1Name = "Files not renamed";

inline constexpr std::string_view kCmdOk = kOk;
inline constexpr std::string_view kCmdOkTip = "This is an 'OK' button.";
inline constexpr std::string_view kCmdSave = "&Save list";
inline constexpr std::string_view kCmdSaveTip = "Use this to save the list of unrenamed files.";
inline constexpr std::string_view kCmdHelp = kReadMe;
inline constexpr std::string_view kCmdHelpTip = kReadMeTip;

// The title of cdgSave in all three of its uses, Save Undo and Undo Previous included.
inline constexpr std::string_view kCdgSaveTitle = "SAVE UNNAMEABLE FILES";

// What the window was doing when a failure nobody foresaw ended the program.
inline constexpr std::string_view kClearing = "Clearing the list of failures";
inline constexpr std::string_view kSaving = "Saving the list of failures";
inline constexpr std::string_view kClosing = "Closing the list of failures";

}  // namespace unname

}  // namespace quorbix::text
