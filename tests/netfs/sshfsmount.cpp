// SPDX-License-Identifier: GPL-3.0-or-later
#include "sshfsmount.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "testfiles.h"

namespace quorbix::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kSshd = "/usr/sbin/sshd";
// How long sshd may take to listen, and sshfs to log in and mount.
constexpr seconds kStartBound{20};
// How long a program may take to end once asked to.
constexpr seconds kStopBound{10};
constexpr milliseconds kPollStep{10};
// Attempts at a free port: one chosen by the system may be taken again before sshd binds it.
constexpr int kPortAttempts = 5;

// `name` as found on PATH or in the system's sbin, or empty.
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Whether `pid` ended within `bound`; its wait status in `status`.
bool waitEnd(pid_t pid, seconds bound, int& status) {
  const auto deadline = Clock::now() + bound;
  while (true) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

// Asks a child of ours to end, and makes it end if it does not.
void terminate(pid_t& pid) noexcept {
  if (pid <= 0) return;
  int status = 0;
  ::kill(pid, SIGTERM);
  if (!waitEnd(pid, kStopBound, status)) {
    ::kill(pid, SIGKILL);
    (void)waitEnd(pid, kStopBound, status);
  }
  pid = -1;
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("Writing " + path);
}

[[noreturn]] void fail(const std::string& what, const std::string& log) {
  throw std::runtime_error(what + "; " + log + " says:\n" + readFile(log));
}

dev_t deviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// Whether a file system is mounted at `path`, a directory on the device `local`: one that
// answers, or one whose server has gone (FUSE then answers ENOTCONN).
bool mountedAt(const std::string& path, dev_t local) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOTCONN;
  return st.st_dev != local;
}

// A port of 127.0.0.1 that nothing listens on just now, or 0.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP) {
    ::rmdir(path);
  } else {
    ::unlink(path);
  }
  return 0;
}

}  // namespace

std::string SshfsMount::whyUnavailable() {
  if (::access(kSshd, X_OK) != 0) {
    return std::string("no ") + kSshd + " (Debian openssh-server) to serve the directory";
  }
  if (findProgram("ssh-keygen").empty() || findProgram("ssh").empty()) {
    return "no ssh and ssh-keygen (Debian openssh-client) to log in with";
  }
  if (findProgram("sshfs").empty()) return "no sshfs (Debian sshfs) to mount the directory";
  int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    return std::string("FUSE is unusable: /dev/fuse cannot be opened: ") + std::strerror(errno);
  }
  ::close(fd);
  if (::geteuid() != 0 && findProgram("fusermount3").empty() && findProgram("fusermount").empty()) {
    return "FUSE is unusable: no fusermount3 or fusermount to mount without being root";
  }
  return {};
}

SshfsMount::SshfsMount() {
  std::string base = std::filesystem::temp_directory_path().string() + "/quorbix-sshfs-XXXXXX";
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    throw std::runtime_error(std::string("Making a temporary directory: ") + std::strerror(errno));
  }
  dir_ = buf.data();
  exportDir_ = dir_ + "/export";
  mountPoint_ = dir_ + "/mnt";
  try {
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw == nullptr) throw std::runtime_error("This user has no name to log in with");
    user_ = pw->pw_name;
    for (const auto& d : {exportDir_, mountPoint_}) {
      if (::mkdir(d.c_str(), 0755) != 0) {
        throw std::runtime_error("Creating " + d + ": " + std::strerror(errno));
      }
    }
    startSshd();
    mount();
  } catch (...) {
    stop();
    throw;
  }
}

SshfsMount::~SshfsMount() { stop(); }

void SshfsMount::startSshd() {
  const std::string keygen = findProgram("ssh-keygen");
  const std::string log = dir_ + "/ssh-keygen.log";
  for (const char* key : {"host_key", "user_key"}) {
    if (runTool(
            {keygen, "-q", "-t", "ed25519", "-N", "", "-C", "quorbix-test", "-f", dir_ + "/" + key},
            log) != 0) {
      fail(std::string("Making the key ") + key, log);
    }
  }
  // The user key may do nothing but what sshfs needs: the sftp subsystem.
  writeText(dir_ + "/authorized_keys", "restrict " + readFile(dir_ + "/user_key.pub"));

  // sshd refuses to start as root without its privilege separation directory, which the
  // system makes only when it runs the packaged service. It is left in place afterwards.
  if (::geteuid() == 0 && ::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
    throw std::runtime_error(std::string("Creating /run/sshd: ") + std::strerror(errno));
  }

  const std::string config = dir_ + "/sshd_config";
  const std::string pidFile = dir_ + "/sshd.pid";
  const std::string sshdLog = dir_ + "/sshd.log";
  for (int attempt = 1;; ++attempt) {
    port_ = freePort();
    if (port_ == 0) throw std::runtime_error("No free port on 127.0.0.1");
    const std::vector<std::string> lines = {
        "ListenAddress 127.0.0.1",
        "Port " + std::to_string(port_),
        "HostKey " + dir_ + "/host_key",
        "AuthorizedKeysFile " + dir_ + "/authorized_keys",
        "PidFile " + pidFile,
        "StrictModes no",
        "UsePAM no",
        "PermitRootLogin prohibit-password",
        "PasswordAuthentication no",
        "KbdInteractiveAuthentication no",
        "Subsystem sftp internal-sftp",
    };
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    writeText(config, text);
    ::unlink(pidFile.c_str());
    ::unlink(sshdLog.c_str());
    sshd_ = startTool({kSshd, "-D", "-f", config, "-e"}, sshdLog);
    if (sshd_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));

    // sshd writes its pid file once it listens: then the port is its own, not another's.
    const auto deadline = Clock::now() + kStartBound;
    bool ready = false;
    while (!ready) {
      int status = 0;
      if (::waitpid(sshd_, &status, WNOHANG) == sshd_) {
        sshd_ = -1;
        if (attempt < kPortAttempts &&
            readFile(sshdLog).find("Address already in use") != std::string::npos) {
          break;
        }
        fail(std::string(kSshd) + " ended before it listened on port " + std::to_string(port_),
             sshdLog);
      }
      ready = std::atoi(readFile(pidFile).c_str()) == sshd_ && accepts(port_);
      if (ready) break;
      if (Clock::now() >= deadline) {
        fail(std::string(kSshd) + " did not accept connections on 127.0.0.1 port " +
                 std::to_string(port_) + " within " + std::to_string(kStartBound.count()) + " s",
             sshdLog);
      }
      std::this_thread::sleep_for(kPollStep);
    }
    if (ready) return;
  }
}

void SshfsMount::mount() {
  const std::string log = dir_ + "/sshfs.log";
  // In the foreground, as a child of ours, so that it is ours to stop. The user's own ssh
  // configuration, agent and known hosts play no part.
  sshfs_ = startTool({findProgram("sshfs"), "-f", "-F", "/dev/null", "-o",
                      "IdentityFile=" + dir_ + "/user_key" +
                          ",IdentitiesOnly=yes,BatchMode=yes,StrictHostKeyChecking=no"
                          ",UserKnownHostsFile=/dev/null,port=" +
                          std::to_string(port_),
                      user_ + "@127.0.0.1:" + exportDir_, mountPoint_},
                     log);
  if (sshfs_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  const dev_t local = deviceOf(dir_);
  const auto deadline = Clock::now() + kStartBound;
  while (!mountedAt(mountPoint_, local)) {
    int status = 0;
    if (::waitpid(sshfs_, &status, WNOHANG) == sshfs_) {
      sshfs_ = -1;
      fail("sshfs ended without mounting " + exportDir_, log);
    }
    if (Clock::now() >= deadline) {
      fail("sshfs did not mount " + exportDir_ + " within " + std::to_string(kStartBound.count()) +
               " s",
           log);
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

void SshfsMount::stop() noexcept {
  const dev_t local = deviceOf(dir_);
  auto mounted = [&] { return mountedAt(mountPoint_, local); };
  const std::string log = dir_ + "/umount.log";
  const bool root = ::geteuid() == 0;
  if (mounted()) {
    // Unmounting ends sshfs, which runs in the foreground.
    for (const char* tool : {"fusermount3", "fusermount"}) {
      const std::string path = findProgram(tool);
      if (!path.empty() && runTool({path, "-u", mountPoint_}, log) == 0) break;
    }
    if (mounted() && root) (void)runTool({findProgram("umount"), mountPoint_}, log);
  }
  int status = 0;
  if (sshfs_ > 0 && waitEnd(sshfs_, kStopBound, status)) sshfs_ = -1;
  terminate(sshfs_);
  if (mounted()) {
    // Something still holds the file system: detached, so that the directory can go.
    if (root) {
      (void)runTool({findProgram("umount"), "-l", mountPoint_}, log);
    } else {
      for (const char* tool : {"fusermount3", "fusermount"}) {
        const std::string path = findProgram(tool);
        if (!path.empty() && runTool({path, "-uz", mountPoint_}, log) == 0) break;
      }
    }
  }
  terminate(sshd_);
  if (mounted()) {
    std::fprintf(stderr, "%s is still mounted; %s is left in place\n", mountPoint_.c_str(),
                 dir_.c_str());
    return;
  }
  // Never across a mount point.
  (void)::nftw(dir_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

}  // namespace quorbix::test
