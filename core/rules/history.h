// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history: every batch that renames a file leaves an undo file, in the same form as
// one saved with Save Undo, in a folder of the user's state directory. The file is written
// ahead like "undolist", under a name that says the batch was interrupted, and gets its final
// name when the batch ends; so after a crash the user finds the cut-off batch by its name, and
// the next start offers it back. The folder may hold the user's own files too: the history
// knows its files by the names it gives them, and touches no other.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// How many of its undo files the history keeps; the oldest go when a batch has added one.
inline constexpr std::size_t kHistoryKept = 100;

// The history folder beside the numbered homes, under the state directory `stateBase`.
std::string historyDir(std::string_view stateBase);

// The batch directory's last component, made fit for a file name that survives a copy to
// FAT: no control characters or \ / : * ? " < > |, no dots or blanks at the end, at most
// 100 bytes (cut between UTF-8 characters); "/" itself is "root". A byte that is not UTF-8
// becomes "_" too, so the file dialog, which shows names as UTF-8, can list and open the
// file; the directory's own bytes stay exact in the file's first line.
std::string historyLabel(std::string_view batchDir);

// "YYYY-MM-DD HH.MM.SS LABEL.und" for the local time `started`; copy 2 and on put " 2", " 3",
// ... before the extension, and an interrupted batch " (interrupted)" after that.
std::string historyFileName(const std::tm& started, std::string_view label, int copy,
                            bool interrupted);

// What the name of one of the history's own files says of its batch.
enum class HistoryKind {
  kFinished,     // the batch ran to its end
  kInterrupted,  // it never ended, or is running now
  kOffered,      // it never ended, and a start has offered it back since
  kStopped,      // the user stopped it before the end of its list
};

// The kind of the history file `name`, when it is a name historyFileName, offeredHistoryName
// or stoppedHistoryName gives; nothing for any other name, which is the user's file.
std::optional<HistoryKind> historyKind(std::string_view name);

// The name an interrupted batch's file takes once a start has offered it back:
// "... (interrupted, offered).und" for "... (interrupted).und".
std::string offeredHistoryName(std::string_view interruptedName);

// The name a batch's file takes when the user stopped the batch: "... (stopped).und" for the
// name historyFileName gives a finished batch, "... .und".
std::string stoppedHistoryName(std::string_view finishedName);

// One undo file of the history as the pruning sees it.
struct HistoryEntry {
  std::string name;
  std::time_t modified = 0;
};

// Of the history's own files other than the one a batch has just added, the names to delete
// so that, with that one, no more than `kept` remain: the oldest by time of change (then by
// name), interrupted ones alike.
std::vector<std::string> historyToPrune(std::vector<HistoryEntry> entries, std::size_t kept);

// Why a batch directory cannot be named by an undo file's first line (it holds a carriage
// return or a line feed, which would end that line early and name another directory), or
// empty when it can.
std::string_view undoDirProblem(std::string_view batchDir);

}  // namespace quorbix
