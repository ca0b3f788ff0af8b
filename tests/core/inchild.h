// SPDX-License-Identifier: GPL-3.0-or-later
// A test body run in a child process, for what a test process must not do to itself: take a
// mount namespace of its own, or close its standard input.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "testfiles.h"

namespace quorbix::test {

// What `body` returned in a forked child. The answer comes back through a file in `dir`, so
// the body may close any descriptor; "child failed" where the child ended before writing it.
inline std::string inChild(const std::string& dir, const std::function<std::string()>& body) {
  const std::string answer = dir + "/child-answer";
  const pid_t pid = ::fork();
  if (pid < 0) return "no child";
  if (pid == 0) {
    writeFile(answer, body());
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !fileExists(answer)) return "child failed";
  return readFile(answer);
}

}  // namespace quorbix::test
