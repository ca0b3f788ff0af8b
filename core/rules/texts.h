// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own texts: messages, titles, working-file names and line pieces.
// Every text the user sees from the core appears here once; what the windows show of their
// own (captions, tooltips) is in texts_windows.h, and what the program says around its
// windows (the command line, a start without a display) in texts_program.h.
#pragma once

#include <array>
#include <string_view>

namespace quorbix::text {

// Working files, by bare name in the start-up directory.
inline constexpr std::string_view kOldname = "oldname";
inline constexpr std::string_view kNewname = "newname";
inline constexpr std::string_view kRenlist = "renlist";
inline constexpr std::string_view kUndolist = "undolist";
inline constexpr std::string_view kUnnameable = "unnameable";
// All of them, in the order the main window deletes its own when it closes.
inline constexpr std::array<std::string_view, 5> kWorkingFiles = {kRenlist, kUndolist, kNewname,
                                                                  kOldname, kUnnameable};

// Separator inside a line of "renlist", "undolist" and "unnameable".
inline constexpr std::string_view kSeparator = " > ";
// Line end written to every working file.
inline constexpr std::string_view kLineEnd = "\r\n";
// Directory separator; a batch directory always ends in it.
inline constexpr char kDirSep = '/';
// Line break inside a message prompt.
inline constexpr std::string_view kCr = "\r";

// Message titles.
inline constexpr std::string_view kTitleOops = "OOPS !";
inline constexpr std::string_view kTitleUndoLast = "UNDO LAST";
inline constexpr std::string_view kTitleSaved = "SAVED";
inline constexpr std::string_view kTitleMoreThan9 = "MORE THAN 9";
inline constexpr std::string_view kTitleMoreThan99 = "MORE THAN 99";
inline constexpr std::string_view kTitleMoreThan999 = "MORE THAN 999";
inline constexpr std::string_view kTitleProgram = "QUORBIX";

// Messages.
inline constexpr std::string_view kSelectFiles = "Please select file(s) to rename.";
inline constexpr std::string_view kTooManyFiles =
    "Please select no more than 32767 files to rename in one go.";
inline constexpr std::string_view kIllegalCharacter = "Illegal character in ";
inline constexpr std::string_view kOptionZero =
    "Numbering option '0' is only for changing extensions \r"
    "or for adding to the original filename.\r"
    "Please see the 'Readme' for more details.";
inline constexpr std::string_view kUndoQuestion = "This will UNDO the last rename. Are you sure ?";
inline constexpr std::string_view kDataSavedTo = "data saved to ";
inline constexpr std::string_view kDrive = "Drive ";
inline constexpr std::string_view kUnavailable = " unavailable";
inline constexpr std::string_view kBadUndoFile = "This is not an undo file Quorbix can use:\r";
inline constexpr std::string_view kUnrecordedFailures =
    "Some renames that failed could not be written to \"unnameable\" in ";
inline constexpr std::string_view kUnrecordedHint =
    "They are listed in the window \"Files not renamed:\" all the same.";

// Pieces of the widening message: the count goes between the first two, the extra digits
// between the last two.
inline constexpr std::string_view kWideningStart = "You've selected ";
inline constexpr std::string_view kWideningMiddle = " files.\rQuorbix will add ";
inline constexpr std::string_view kWideningEnd = " extra digits...";

// Start values of the main window.
inline constexpr std::string_view kStartDigits = "1";
inline constexpr std::string_view kStartSample = "1.*";

// Entries of the confirmation list.
inline constexpr std::string_view kRenamePrefix = "Rename ";
inline constexpr std::string_view kSelected = "Selected";
inline constexpr std::string_view kFilesIn = " files in: ";

// Undo files.
inline constexpr std::string_view kUndExtUpper = ".UND";
inline constexpr std::string_view kUndExtLower = ".und";

// The undo history.
inline constexpr std::string_view kHistoryFolder = "history";
inline constexpr std::string_view kHistoryInterrupted = " (interrupted)";
// In place of the above once a start has offered the batch back.
inline constexpr std::string_view kHistoryOffered = " (interrupted, offered)";
// A batch the user stopped before the end of its list.
inline constexpr std::string_view kHistoryStopped = " (stopped)";
inline constexpr std::string_view kHistoryRoot = "root";
inline constexpr std::string_view kHistoryNoLabel = "folder";
inline constexpr std::string_view kDirHoldsLineBreak =
    "The folder's path holds a line break, which the first line of an undo file cannot carry.";
inline constexpr std::string_view kHistoryNotKept =
    "This batch is not in the undo history, so it cannot be undone from there later:\r";
inline constexpr std::string_view kHistoryNotKeptHint =
    "The batch itself ran as usual, and every rename is in the undo list.";
// The question at start about a batch of the history that never ended: its directory goes
// after the first piece, the number of its renames after the second; the number of other such
// batches, when there are any, after kInterruptedOthersStart.
inline constexpr std::string_view kInterruptedStart = "A batch in ";
inline constexpr std::string_view kInterruptedAfter = " was interrupted after ";
inline constexpr std::string_view kInterruptedRename = " rename.";
inline constexpr std::string_view kInterruptedRenames = " renames.";
inline constexpr std::string_view kInterruptedQuestion = "Do you want to take it back now ?";
inline constexpr std::string_view kInterruptedNoKeeps =
    "No keeps it in the undo history, where Undo Previous finds it.";
inline constexpr std::string_view kInterruptedOthersStart = "The undo history holds ";
inline constexpr std::string_view kInterruptedOther = " other interrupted batch.";
inline constexpr std::string_view kInterruptedOthers = " other interrupted batches.";

// Files the user chose that could not be written or read. The program goes on.
inline constexpr std::string_view kSaveUndoFailed = "The undo file could not be saved.\r";
inline constexpr std::string_view kSaveListFailed = "The list could not be saved.\r";
inline constexpr std::string_view kReadUndoFailed = "The undo file could not be read.\r";
inline constexpr std::string_view kNothingChanged = "Nothing was changed.";
// The reason given for a chosen file that is a pipe, a device or a socket, worded as the
// system words its reasons.
inline constexpr std::string_view kNotRegularFile = "Not a regular file";
// A temporary file of a save that failed and could not be removed either.
inline constexpr std::string_view kTempFileLeft = "; the temporary file ";
inline constexpr std::string_view kTempFileLeftEnd = " could not be removed: ";

// Save Undo, when the name it writes is not the one the dialog asked about and is taken.
inline constexpr std::string_view kReplaceQuestionEnd =
    " already exists.\rDo you want to replace it?";

// Why Undo Previous cannot use a file, after kBadUndoFile and the file's path.
inline constexpr std::string_view kUndoFileEmpty = "It is empty.";
inline constexpr std::string_view kUndoFileNoDirLine =
    "Its first line, which must name the directory of the batch, is empty.";
inline constexpr std::string_view kUndoFileDirStart = "Its first line, ";
inline constexpr std::string_view kUndoFileDirEnd = ", is not an existing directory.";
inline constexpr std::string_view kUndoFileNotRegular =
    "It is not a regular file (a pipe, a device or a socket).";
inline constexpr std::string_view kUndoFileTooLarge =
    "It is larger than the undo file of any batch can be.";
inline constexpr std::string_view kUndoFileTooManyLines =
    "It has more lines than the undo file of any batch can have.";
inline constexpr std::string_view kUndoLineTooLongStart = "Its line ";
inline constexpr std::string_view kUndoLineTooLongEnd =
    " is longer than a line of an undo file can be.";

// The home of the working files, when it cannot be made or written.
inline constexpr std::string_view kNoWorkHome = "Quorbix cannot keep its working files in ";
inline constexpr std::string_view kNoWorkHomeHint =
    "You can browse and read the help, but a command that needs its working files will end "
    "the program.";

// Help, and the viewers that show it: the program of that name where one is on PATH, else the
// desktop's opener.
inline constexpr std::string_view kHelpFailed = "The help viewer could not be started: ";
inline constexpr std::string_view kViewerNotepad = "notepad";
inline constexpr std::string_view kViewerDesktop = "xdg-open";
inline constexpr std::string_view kReadme = "readme.txt";

// Why a rename fails, foreseen in the confirmation list and given in the failure list. The
// names go before or between the pieces.
inline constexpr std::string_view kReasonExists = "A file named ";
inline constexpr std::string_view kReasonExistsEnd = " already exists.";
inline constexpr std::string_view kReasonEarlierEntry = " is the new name of an earlier entry too.";
inline constexpr std::string_view kReasonGone = " is no longer in this directory.";
inline constexpr std::string_view kReasonRenamedInBatch =
    " is a name this batch has just given to another file, which is not renamed twice.";
inline constexpr std::string_view kReasonMaybeCutOff =
    "This is the last line of the undo file and it has no line end: it may have been cut off.";
inline constexpr std::string_view kReasonNotAllowed = "This new name is not allowed here.";
inline constexpr std::string_view kReasonNotAPair =
    "This line is not an old name and a new name with \" > \" between them.";
inline constexpr std::string_view kReasonPermission =
    "Permission denied: you may not rename files in this directory.";
inline constexpr std::string_view kReasonNotPermitted =
    "The system does not allow this file to be renamed.";
inline constexpr std::string_view kReasonReadOnly =
    "This directory is on a file system that cannot be written to.";
inline constexpr std::string_view kReasonTooLong = "The name is too long for this file system.";
inline constexpr std::string_view kReasonRefused = "The file system refused the name.";
inline constexpr std::string_view kReasonSystem = "The system refused the rename: ";
// What the file system itself refuses, foreseen before OK.
inline constexpr std::string_view kReasonSticky =
    "Only the owner of a file may rename it in this folder, and this file belongs to someone "
    "else.";
inline constexpr std::string_view kReasonImmutable =
    "This file is marked immutable or append-only, so the system does not allow it to be "
    "renamed.";
inline constexpr std::string_view kReasonTooLongUtf16 =
    "The name is too long for this file system, which allows 255 characters (counted as it "
    "stores them).";
inline constexpr std::string_view kReasonExistsOtherCaseEnd =
    " already exists in another letter case, which this file system does not tell apart.";
// A case-only rename that the file system reported done but did not make.
inline constexpr std::string_view kReasonCaseNotKept =
    "The file system did not take the new letter case: the file keeps its old name.";
// An entry whose turn had not come when the user stopped the batch.
inline constexpr std::string_view kReasonStopped =
    "The batch was stopped before this file was renamed.";

// A long batch, in the confirmation window while it runs: how far it has come, as "40 of 400
// done. Escape stops." (the pieces around the two counts), then as "40 of 400 done.
// Stopping..." once the user has asked it to stop; and the display's name for screen readers
// and its tooltip, before and after that.
inline constexpr std::string_view kProgressOf = " of ";
inline constexpr std::string_view kProgressRunning = " done. Escape stops.";
inline constexpr std::string_view kProgressStopping = " done. Stopping...";
inline constexpr std::string_view kProgressNameRunning =
    "Renaming the files. Escape or the close box stops the batch after the rename in progress.";
inline constexpr std::string_view kProgressNameStopping =
    "Stopping the batch after the rename in progress.";

// A file operation that failed, in the message that names it: the operation, kFailed, the
// path, kPathReason and the reason.
inline constexpr std::string_view kFailed = " failed: ";
inline constexpr std::string_view kPathReason = ": ";
// The operations.
inline constexpr std::string_view kOpReading = "Reading";
inline constexpr std::string_view kOpWriting = "Writing";
inline constexpr std::string_view kOpCreating = "Creating";
inline constexpr std::string_view kOpOpeningForReading = "Opening for reading";
inline constexpr std::string_view kOpNaming = "Naming";
inline constexpr std::string_view kOpSaving = "Saving";
inline constexpr std::string_view kOpReadingDirectory = "Reading the directory";
inline constexpr std::string_view kOpReadingCurrentDir = "Reading the current directory";
inline constexpr std::string_view kOpChangingDir = "Changing to the directory";
inline constexpr std::string_view kOpTakingBackJournalLine =
    "Taking back the last line of the undo journal";
inline constexpr std::string_view kOpWritingJournal = "Writing the undo journal";
inline constexpr std::string_view kOpNamingUndoFolder = "Naming the folder in an undo file";
inline constexpr std::string_view kOpMakingFolder = "Making the folder";
inline constexpr std::string_view kOpOpeningFolder = "Opening the folder";
inline constexpr std::string_view kOpCreatingFileIn = "Creating a file in";
inline constexpr std::string_view kOpReadingOldname = "Reading the working file \"oldname\" in";
inline constexpr std::string_view kOpReadingOldAndNew =
    "Reading the working files \"oldname\" and \"newname\" in";
// Reasons of the two above, given with the home of the working files.
inline constexpr std::string_view kOldnameTooShort =
    "it holds fewer lines than files were selected";
inline constexpr std::string_view kOldAndNewTooShort =
    "they hold fewer lines than files were selected";

// Between the viewer and the file in the message after kHelpFailed.
inline constexpr std::string_view kHelpCommandGap = " ";
// Where the help is, after kHelpFailed, when no viewer could show it.
inline constexpr std::string_view kHelpFileIs = "The help is the plain-text file ";
inline constexpr std::string_view kHelpFileIsEnd = ", which any text editor opens.";
inline constexpr std::string_view kHelpFileNotFound =
    "No copy of the help file readme.txt was found either: it is installed with the program, "
    "in share/quorbix beside its bin folder.";

}  // namespace quorbix::text
