// SPDX-License-Identifier: GPL-3.0-or-later
// A network file system for the tests: a directory of this machine served by an sshd of the
// test's own (its keys, its configuration, a free port on 127.0.0.1) and mounted through
// sshfs, as a share on a server reaches a Linux desktop.
#pragma once

#include <sys/types.h>

#include <string>

namespace quorbix::test {

// In a fresh temporary directory: a host key and a user key, an sshd listening on 127.0.0.1
// that lets in the current user with that key alone, and its directory "export" mounted
// through sshfs at "mnt". When the object goes, also when the test failed: unmounted, sshd
// and sshfs stopped, the directory removed.
class SshfsMount {
 public:
  // Empty where this machine can serve and mount sshfs; otherwise why it cannot (no sshd, no
  // sshfs, FUSE unusable), for a test to skip with.
  static std::string whyUnavailable();

  // Throws std::runtime_error, with what sshd, sshfs or ssh-keygen said, when a step fails.
  SshfsMount();
  ~SshfsMount();
  SshfsMount(const SshfsMount&) = delete;
  SshfsMount& operator=(const SshfsMount&) = delete;

  // The served directory, as this machine holds it.
  const std::string& exportDir() const { return exportDir_; }
  // The same directory through sshfs.
  const std::string& mountPoint() const { return mountPoint_; }
  int port() const { return port_; }

 private:
  void startSshd();
  void mount();
  void stop() noexcept;

  std::string dir_;
  std::string exportDir_;
  std::string mountPoint_;
  std::string user_;
  int port_ = 0;
  pid_t sshd_ = -1;
  pid_t sshfs_ = -1;
};

}  // namespace quorbix::test
