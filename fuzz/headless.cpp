// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "forms/shownamesform.h"
#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix::fuzz {

// Bytes outside 0x20 to 0x7e are printed as \xNN, so a name with control or non-ASCII bytes stays
// readable on one line: a CR shows as \x0d.
void fail(const std::string& what) {
  std::string shown;
  // The loop variable must be unsigned: a byte such as 0xe9 held in a signed char would be
  // negative, pass for a control character and print as \xffffffe9, cut off by the buffer.
  for (unsigned char c : what) {
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  std::fprintf(stderr, "invariant broken: %s\n", shown.c_str());
  // abort() runs no static destructors, which is why the scratch tree stays on disk after a broken
  // invariant.
  std::abort();
}

void writeFile(const std::string& path, const std::string& bytes) {
  test::writeFile(path, bytes);
  check(readFile(path) == bytes, "writing " + path);
}

// Looks at entries with lstat, so a link is recorded as itself and never as what it leads to. A
// directory that cannot be opened gives the same empty snapshot as an empty one.
Snapshot snapshot(const std::string& dir) {
  Snapshot s;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return s;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    // This value stands when lstat fails or the entry is neither file, link nor directory, so such
    // an entry is still compared by name.
    Entry entry{'?', {}};
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) {
        entry = {'f', readFile(path)};
      } else if (S_ISLNK(st.st_mode)) {
        std::vector<char> buf(4096);
        // readlink adds no terminating NUL, so the text is cut by the returned length; a failed
        // call gives an empty target.
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        entry = {'l', std::string(buf.data(), n < 0 ? 0 : static_cast<std::size_t>(n))};
      } else if (S_ISDIR(st.st_mode)) {
        entry = {'d', std::to_string(st.st_ino)};
      }
    }
    s[name] = entry;
  }
  ::closedir(d);
  return s;
}

unsigned long inodeOf(const std::string& path) {
  struct stat st;
  check(::lstat(path.c_str(), &st) == 0, "lstat " + path);
  return st.st_ino;
}

namespace {
// Goes down only into entries of type 'd'. Links are not followed, so batch/ln does not lead the
// walk out of its own directory.
void walk(const std::string& dir, Tree& tree) {
  Snapshot s = snapshot(dir);
  for (const auto& [name, entry] : s) {
    if (entry.type == 'd') walk(dir + "/" + name, tree);
  }
  // Moved only after the loop, which still reads the snapshot. The inode key lets a directory be
  // found again after a rename.
  tree[inodeOf(dir)] = std::move(s);
}
}  // namespace

Tree snapshotTree(const std::string& root) {
  Tree tree;
  walk(root, tree);
  return tree;
}

// `before` is taken by value as the working copy that the journal is played on. With "x > a" the
// entry under "a" moves to "x", so the next line may use "a" again: "x > a" followed by "a > b" is
// valid, the other order is not.
std::string replayJournal(Snapshot before, const std::vector<std::string>& journal,
                          const Snapshot& after) {
  for (const std::string& line : journal) {
    auto pair = splitline(line);
    if (!pair) return "journal line without \" > \": " + line;
    const std::string now(pair->oldName);  // an undo line: new name first
    const std::string was(pair->newName);
    if (before.count(was) == 0) {
      return "journal line \"" + line + "\" undoes a rename from \"" + was +
             "\", which was not there";
    }
    // A rename onto itself must leave before the next test, which would find the name taken by the
    // very file being renamed.
    if (now == was) continue;
    if (before.count(now) != 0) {
      return "journal line \"" + line + "\" records a rename onto \"" + now + "\", which was taken";
    }
    before[now] = before[was];
    before.erase(was);
  }
  if (before != after) {
    std::string diff = "the directory differs from what its journal records:";
    // An entry whose name stayed but whose content changed is listed twice, once with + and once
    // with -.
    for (const auto& [name, entry] : after) {
      if (before.count(name) == 0 || !(before.at(name) == entry)) diff += " +[" + name + "]";
    }
    for (const auto& [name, entry] : before) {
      if (after.count(name) == 0 || !(after.at(name) == entry)) diff += " -[" + name + "]";
    }
    return diff;
  }
  return {};
}

// Multisets make repeated lines count. A journal line is turned round before comparing: "x > a" is
// entered as "a > x", the order "renlist" uses.
void checkAccounting(const std::vector<std::string>& renlist,
                     const std::vector<std::string>& failures,
                     const std::vector<std::string>& journal) {
  std::multiset<std::string> want(renlist.begin(), renlist.end());
  std::multiset<std::string> got(failures.begin(), failures.end());
  for (const std::string& line : journal) {
    auto pair = splitline(line);
    check(pair.has_value(), "journal line without \" > \": " + line);
    got.insert(joinLine(pair->newName, pair->oldName));
  }
  if (want != got) {
    std::string diff = "renlist lines and failures plus journal differ:";
    for (const auto& l : want) {
      if (got.count(l) != want.count(l)) diff += " renlist[" + l + "]";
    }
    for (const auto& l : got) {
      if (got.count(l) != want.count(l)) diff += " recorded[" + l + "]";
    }
    fail(diff);
  }
}

// Two directories whose names were only shuffled give equal results, and equal entries are kept as
// often as they occur.
std::vector<Entry> contents(const Snapshot& s) {
  std::vector<Entry> out;
  for (const auto& [name, entry] : s) out.push_back(entry);
  std::sort(out.begin(), out.end());
  return out;
}

// The members are initialised in the order the class declares them, and each path is built from an
// earlier one: tree_ must stay before root, and root before the other three.
Scratch::Scratch()
    : tree_("fuzz"),
      root(tree_.path()),
      home(root + "/home"),
      batch(root + "/batch"),
      outside(root + "/outside") {
  reset();
}

void Scratch::reset() {
  namespace fs = std::filesystem;
  // The current directory is normally home, which is about to be deleted, so the process steps out
  // first and enters the newly made home at the end.
  fs::current_path(root);
  for (const std::string& dir : {home, batch, outside}) {
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
  for (const char* name : {"a", "b.txt", "C.TXT", ".hidden", "d d.tar.gz", "e.b.c"}) {
    writeFile(batch + "/" + name, std::string("content of ") + name);
  }
  fs::create_directory(batch + "/sub");
  writeFile(batch + "/sub/s", "content of sub/s");
  // The target is relative to the directory holding the link, so it resolves to outside/o, which
  // need not exist yet at this point.
  fs::create_symlink("../outside/o", batch + "/ln");
  writeFile(outside + "/o", "outside o");
  writeFile(outside + "/p.txt", "outside p.txt");
  fs::current_path(home);
}

// Built on the first call, which also changes the current directory. Later calls return the tree
// as it was left; only reset() restores the layout.
Scratch& scratch() {
  static Scratch tree;
  return tree;
}

// Everything the batch may change is recorded before OK is pressed, then compared afterwards. The
// target directory is checked by replaying the journal on its old snapshot, every other directory
// but home by plain equality.
std::vector<std::string> okAndCheck(test::Session& session, const std::string& target) {
  Scratch& tree = scratch();
  FakeWindows& windows = session.windows;
  const std::string unnameable = tree.home + "/" + std::string(text::kUnnameable);
  // Removed so that what is read from it later comes from this batch alone; a file that is not
  // there is no error.
  std::filesystem::remove(unnameable);
  const std::vector<std::string> renlist =
      splitLines(readFile(tree.home + "/" + std::string(text::kRenlist)));
  const Tree before = snapshotTree(tree.root);
  const unsigned long targetIno = inodeOf(target);
  const unsigned long homeIno = inodeOf(tree.home);
  const std::size_t boxes = windows.boxes.size();
  const bool wasShown = windows.unnameShown;
  // The failure window may already hold lines from an earlier batch, so only items past this count
  // are taken as this batch's failures.
  const std::size_t shown = windows.unname != nullptr ? windows.unname->items.size() : 0;

  check(session.core.forms().shownamesLoaded(), "no confirmation window to press OK in");
  session.pressOk();

  std::vector<std::string> failures;
  if (windows.unname != nullptr) {
    failures.assign(windows.unname->items.begin() + static_cast<long>(shown),
                    windows.unname->items.end());
  }
  const std::vector<std::string> journal =
      splitLines(readFile(tree.home + "/" + std::string(text::kUndolist)));
  const Tree after = snapshotTree(tree.root);

  if (windows.boxes.size() != boxes) {
    fail("a message was shown during a batch on a sound disk: " + windows.boxes.back().title +
         ": " + windows.boxes.back().prompt);
  }
  check(!session.core.forms().shownamesLoaded(), "the confirmation window stays loaded after OK");
  for (const auto& [ino, snap] : before) {
    // The working files are written in home, so its content may differ; that it still exists is
    // covered by the count of directories below.
    if (ino == homeIno) continue;
    auto found = after.find(ino);
    check(found != after.end(), "a directory of the scratch tree is gone");
    if (ino == targetIno) {
      std::string why = replayJournal(snap, journal, found->second);
      check(why.empty(), why);
    } else {
      check(found->second == snap, "a directory outside the batch directory changed");
    }
  }
  // Together with the lookups above, equal counts mean that no directory was added.
  check(after.size() == before.size(), "a directory appeared in the scratch tree");
  checkAccounting(renlist, failures, journal);
  check(splitLines(readFile(unnameable)) == failures,
        "the failure window does not show the lines of \"unnameable\"");
  // A window left open by an earlier batch counts as shown even when this batch had no failures.
  check(windows.unnameShown == (wasShown || !failures.empty()), "failure window shown wrongly");
  return journal;
}

}  // namespace quorbix::fuzz
