// SPDX-License-Identifier: GPL-3.0-or-later
// What the core needs of the file system. The program uses PosixFileOps; tests wrap it to
// inject the failures that a real file system cannot be made to produce on demand.
#pragma once

#include <cstddef>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/fileerror.h"

namespace quorbix {

// A text file open for reading, line by line, in the working files' line form.
class LineReader {
 public:
  virtual ~LineReader() = default;
  // Reads the next line into `line` without its line end; false (and `line` empty) at the
  // end of the file. Throws FileError when the file cannot be read.
  bool next(std::string& line) {
    std::string_view read;
    if (!nextView(read)) {
      line.clear();
      return false;
    }
    line.assign(read);
    return true;
  }
  // The same as a view into the reader's own buffer, valid until the next call: a batch
  // reads each working file several times, and most lines need no copy of their own.
  virtual bool nextView(std::string_view& line) = 0;
};

// A text file open for writing; every line gets a CR LF. Lines are buffered and reach the
// file at the latest on close(), which reports any failure by throwing FileError.
class LineWriter {
 public:
  virtual ~LineWriter() = default;
  virtual void writeLine(std::string_view line) = 0;
  // One line made of `pieces` in order, so a caller that composes a line need not join it
  // in a string of its own first.
  virtual void writeLinePieces(std::span<const std::string_view> pieces) = 0;
  virtual void close() = 0;
};

// The undo journal of a batch. Each line is handed to the operating system before its rename
// is tried, so a crash at any instant leaves every renamed file with its undo line.
class Journal {
 public:
  virtual ~Journal() = default;
  // Writes one line and its line end to the file; 0 or the errno of the failure.
  [[nodiscard]] virtual int append(std::string_view line) = 0;
  // Cuts the file back to where the last appended line began; 0 or an errno.
  [[nodiscard]] virtual int dropLast() = 0;
  // Makes the journal durable; 0 or an errno.
  [[nodiscard]] virtual int sync() = 0;
};

// How a batch ended, for its undo file in the history.
enum class HistoryEnd {
  kNothingRenamed,  // the file is removed: there is nothing to undo
  kStopped,         // the batch stopped before its end: the file keeps its interrupted name
  kStoppedByUser,   // the user stopped the batch: the file takes the name that says so
  kDone,            // the batch ran to its end: the file takes its final name
};

// A batch's undo file in the undo history, written ahead like the journal. It is made under a
// name that says the batch was interrupted; finish() gives it its final name when the batch
// ends, so a file still under that name is a batch that never ended. While it is open the file
// holds a lock, which the system drops when the program ends in any way: so a start tells a
// batch running in another window from one that will never end.
class HistoryFile : public Journal {
 public:
  // Ends the file as `end` says. A file kept makes the history give up its oldest files beyond
  // what it keeps (one that cannot be deleted stays, which harms nothing). 0 or an errno of
  // this file's own removal or naming.
  [[nodiscard]] virtual int finish(HistoryEnd end) = 0;
  // Where the file is now, for messages.
  virtual std::string path() const = 0;
};

// The directory of one batch. Renames take bare names and never replace a file.
class BatchDir {
 public:
  virtual ~BatchDir() = default;
  // 0 on success, else the errno of the failure, or kCaseNotKept (outcome.h) for a
  // case-only rename the file system reported done but did not make. A name that is empty,
  // ".", "..", or holds "/" or NUL is refused with EINVAL, so nothing is renamed outside the
  // directory.
  [[nodiscard]] virtual int rename(const std::string& oldName, const std::string& newName) = 0;
};

// Why readChosenFile would not read a file it could open.
enum class Refusal {
  kNotRegular,  // a pipe, a device or a socket: reading it could block or never end
  kTooLarge,    // more bytes than the caller can use
};

// The failure of readChosenFile for a file it opened and then refused to read.
class RefusedFile : public FileError {
 public:
  RefusedFile(Refusal refusal, std::string_view operation, std::string path,
              std::string_view reason)
      : FileError(operation, std::move(path), reason), refusal_(refusal) {}
  RefusedFile(Refusal refusal, std::string_view operation, std::string path, int errnum)
      : FileError(operation, std::move(path), errnum), refusal_(refusal) {}
  Refusal refusal() const { return refusal_; }

 private:
  Refusal refusal_;
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Names without a "/" are taken in the current directory. All throw FileError on failure.
  virtual std::unique_ptr<LineReader> openRead(std::string_view name) = 0;
  virtual std::unique_ptr<LineWriter> openWrite(std::string_view name) = 0;
  virtual std::unique_ptr<Journal> openJournal(std::string_view name) = 0;

  // Starts the history's undo file of a batch in `batchDir`, begun at `started`, in the
  // folder `dir` (made as needed, mode 0700): creates the file, locked, with the directory
  // line. Throws FileError.
  virtual std::unique_ptr<HistoryFile> openHistory(const std::string& dir,
                                                   const std::string& batchDir,
                                                   std::time_t started) = 0;
  // The undo files in the history folder `dir` of batches that never ended and have not been
  // offered back yet, as full paths, newest first (by time of change). Only files whose lock
  // is free are among them, so a batch running in another window is not. A folder that is
  // missing or cannot be read holds none.
  virtual std::vector<std::string> interruptedHistory(const std::string& dir) = 0;
  // Gives the interrupted undo file `path` of the history its offered name, taking its lock
  // first, so that no later start offers it again; `offered` is then its path. 0 or an errno:
  // EWOULDBLOCK when a running batch holds it, ENOENT when it is gone (another window has
  // just offered it).
  [[nodiscard]] virtual int markOffered(const std::string& path, std::string& offered) = 0;

  // Writes `lines`, each with its CR LF, as the whole of the file `path`: into a new file of
  // its folder, made durable, which then takes the place of `path` in one rename. So `path`
  // holds its old bytes or all of the new ones, never a part; a symbolic link at `path` is
  // replaced, not followed. Throws FileError, after removing the new file.
  virtual void writeWholeFile(const std::string& path, const std::vector<std::string>& lines) = 0;
  // The bytes of the file `path`. Only a regular file is read, and only up to `limit` bytes:
  // throws RefusedFile for a pipe, device or socket (without waiting on it) and for a file
  // larger than `limit`, FileError when it cannot be opened or read (a directory: EISDIR).
  virtual std::string readChosenFile(const std::string& path, std::size_t limit) = 0;

  // Opens `name` for appending, writes one line and closes it again; 0 or an errno.
  [[nodiscard]] virtual int appendLine(std::string_view name, std::string_view line) = 0;
  // Deletes a file; false when it was missing or could not be deleted.
  virtual bool remove(std::string_view name) = 0;
  virtual bool exists(std::string_view name) = 0;
  virtual bool isDirectory(const std::string& path) = 0;

  virtual std::string currentDir() = 0;
  virtual void setCurrentDir(const std::string& dir) = 0;

  // Never fails here: a directory that cannot be opened makes each of its renames fail.
  virtual std::unique_ptr<BatchDir> openBatchDir(const std::string& dir) = 0;
};

}  // namespace quorbix
