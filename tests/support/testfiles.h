// SPDX-License-Identifier: GPL-3.0-or-later
// Files for tests: a fresh temporary directory, and reading and writing whole files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbix::test {

// A fresh directory under the system's temporary directory, made the current directory
// while it lives (the working files live in the current directory) and removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The directory with its trailing "/".
  std::string dir() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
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

// Runs a tool and waits for it, its output appended to `log`; the system's sbin is searched
// too, which a user's PATH may lack. The exit status, or -1.
int runTool(const std::vector<std::string>& argv, const std::string& log);

}  // namespace quorbix::test
