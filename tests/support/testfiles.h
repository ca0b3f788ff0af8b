// SPDX-License-Identifier: GPL-3.0-or-later
// Files for tests: directories, a fresh temporary one among them, whole files read and
// written, and the tools that make and mount file systems run.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbix::test {

// A directory by its path, naming what it holds with "/".
class Dir {
 public:
  explicit Dir(std::string path = {}) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // The directory with its trailing "/".
  std::string dir() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 protected:
  std::string path_;
};

// A fresh directory "quorbix-TAG-XXXXXX" under the system's temporary directory, made the
// current directory while it lives (the working files live in the current directory) and
// removed with everything in it afterwards, when the directory current before is current
// again. Throws std::runtime_error when it cannot be made or entered.
class TempDir : public Dir {
 public:
  explicit TempDir(std::string_view tag = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

 private:
  std::string previousCwd_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// The names in a directory, sorted bytewise.
std::vector<std::string> listDir(const std::string& path);
// Lines joined with CR LF after each.
std::string crlf(const std::vector<std::string>& lines);
// The lines of `bytes`, as the program's reader reads them from a file that holds just these
// bytes.
std::vector<std::string> splitLines(std::string_view bytes);

// Runs `body` in a child process as the unprivileged user "nobody" (uid and gid 65534, no
// supplementary groups), so that permission bits count also where the tests run as root;
// returns what `body` returned, or why the child could not run it.
std::string asNobody(const std::function<std::string()>& body);

// Starts a tool, its output appended to `log` and its input /dev/null; the system's sbin is
// searched too, which a user's PATH may lack. The child's process id, or -1.
pid_t startTool(const std::vector<std::string>& argv, const std::string& log);
// Runs a tool as startTool does and waits for it to end. Its exit status, or -1.
int runTool(const std::vector<std::string>& argv, const std::string& log);

}  // namespace quorbix::test
