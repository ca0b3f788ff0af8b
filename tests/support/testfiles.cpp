// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "system/linereader.h"

namespace quorbix::test {

// Gives tests a scratch directory to work in, plain file helpers, and ways to run code in another
// process. A TempDir makes its directory the current one and goes back when destroyed, so nested
// ones must end in reverse order. runTool is startTool plus the wait, with the tool's output
// appended to a log, while asNobody runs a function in a child under another user and brings its
// string back through a pipe.
TempDir::TempDir(std::string_view tag) {
  const std::string pattern =
      std::filesystem::temp_directory_path().string() + "/quorbix-" + std::string(tag) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable copy, and the terminating null has
  // to be added by hand.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    throw std::runtime_error("Creating " + pattern + ": " + std::strerror(errno));
  }
  path_ = buf.data();
  previousCwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leaves the directory before it is removed; the error code keeps a vanished previous directory
  // from throwing out of the destructor.
  std::filesystem::current_path(previousCwd_, ec);
  // Permission bits set by a test must not stop the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that is missing and one that is empty both come back as an empty string.
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool fileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = ::opendir(path.c_str());
  // A directory that cannot be opened looks the same as an empty one.
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  // readdir promises no order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  // The last line is ended too: a and b give "a\r\nb\r\n", and no lines give an empty string.
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

std::vector<std::string> splitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  PosixLineReader reader(bytes);
  std::string_view line;
  while (reader.nextView(line)) lines.emplace_back(line);
  return lines;
}

pid_t startTool(const std::vector<std::string>& argv, const std::string& log) {
  // The tools that make file systems live in the system's sbin, which a user's PATH may lack.
  const char* path = std::getenv("PATH");
  // The extra directories go last, so a tool found in the user's own PATH wins.
  std::string searched = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  // The parent leaves here, also with -1 when the fork failed. The child never returns: it becomes
  // the tool, or exits with 127 if that cannot be run.
  if (pid != 0) return pid;
  // Appending lets several tools share one log. The descriptor closes on exec, but its copies at 1
  // and 2 stay open for the tool.
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) ::dup2(null, 0);
  ::setenv("PATH", searched.c_str(), 1);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

int runTool(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = startTool(argv, log);
  if (pid < 0) return -1;
  int status = 0;
  // A signal may interrupt the wait, which is then simply repeated.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A tool killed by a signal gives -1, as a failed fork does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string asNobody(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no child";
  if (pid == 0) {
    ::close(out[0]);
    // The groups go first: once the user ID is given up, the process may no longer change them.
    // The body runs only if all three calls succeed.
    std::string said = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                               ::setresuid(65534, 65534, 65534) == 0
                           ? body()
                           : "cannot become nobody";
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  // Read to the end before waiting: a child with more to say than the pipe holds would block in
  // write, and waiting first would hang both.
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return said;
}

}  // namespace quorbix::test
