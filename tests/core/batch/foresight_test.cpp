// SPDX-License-Identifier: GPL-3.0-or-later
// Failures foreseen for a batch against what the OK command then really does, on real
// directories; the replay's case rules on hand-made snapshots; the reasons in plain words.
#include "batch/foresight.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <random>

#include "batch/batchorder.h"
#include "batch/rulestep.h"
#include "batchrun.h"
#include "corefixture.h"
#include "forms/shownamesform.h"

namespace quorbix::test {
namespace {

using Lines = std::vector<std::string>;

// The user that runs the batches a directory's permission bits must stop: root passes every
// permission check.
constexpr uid_t kNobody = 65534;

const std::string kLong255(255, 'n');
const std::string kLong256(256, 'n');

void writeInts(int fd, const std::vector<int>& values) {
  int count = static_cast<int>(values.size());
  std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(int));
  for (std::string_view rest = bytes; !rest.empty();) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) ::_exit(4);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void writeOutcomes(int fd, const std::vector<Outcome>& outcomes) {
  std::vector<int> values;
  for (const Outcome& o : outcomes) {
    values.push_back(static_cast<int>(o.failure));
    values.push_back(o.err);
    values.push_back(o.earlierEntry);
  }
  writeInts(fd, values);
}

bool readInts(std::string_view& bytes, std::vector<int>& values) {
  int count = 0;
  if (bytes.size() < sizeof count) return false;
  std::memcpy(&count, bytes.data(), sizeof count);
  bytes.remove_prefix(sizeof count);
  if (count < 0 || bytes.size() < static_cast<std::size_t>(count) * sizeof(int)) return false;
  values.resize(static_cast<std::size_t>(count));
  if (count > 0) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(int));
  bytes.remove_prefix(values.size() * sizeof(int));
  return true;
}

bool readOutcomes(std::string_view& bytes, std::vector<Outcome>& outcomes) {
  std::vector<int> values;
  if (!readInts(bytes, values) || values.size() % 3 != 0) return false;
  for (std::size_t i = 0; i < values.size(); i += 3) {
    outcomes.push_back({static_cast<Failure>(values[i]), values[i + 1], values[i + 2]});
  }
  return true;
}

// `body` in a child process that runs as an unprivileged user (when started as root), so
// that permission bits count; its results come back through a pipe.
BatchRun runUnprivileged(const std::function<BatchRun()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {.error = "pipe failed"};
  pid_t pid = ::fork();
  if (pid < 0) return {.error = "fork failed"};
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      ::_exit(2);
    }
    try {
      BatchRun run = body();
      writeOutcomes(pipeFds[1], run.foreseen);
      writeInts(pipeFds[1], run.renameResults);
      writeOutcomes(pipeFds[1], run.happened);
    } catch (const std::exception& e) {
      std::string what = e.what();
      (void)!::write(pipeFds[1], what.data(), what.size());
      ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string bytes;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  BatchRun run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.error = "child ended with status " + std::to_string(status) + ": " + bytes;
    return run;
  }
  std::string_view rest = bytes;
  if (!readOutcomes(rest, run.foreseen) || !readInts(rest, run.renameResults) ||
      !readOutcomes(rest, run.happened)) {
    run.error = "short report from the child";
  }
  return run;
}

// A directory of the batch: a name ending in "/" is made as a directory, others as files.
void makeEntries(const std::string& dir, const Lines& names) {
  for (const std::string& name : names) {
    if (name.ends_with('/')) {
      ::mkdir((dir + "/" + name).c_str(), 0755);
    } else {
      writeFile(dir + "/" + name, "content of " + name);
    }
  }
}

std::vector<std::optional<NamePair>> splitAll(const Lines& lines) {
  std::vector<std::optional<NamePair>> pairs;
  for (const std::string& line : lines) pairs.push_back(splitline(line));
  return pairs;
}

Lines sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Foreseen failures against the real ones: every line came to the outcome foreseen for it,
// the same lines are in "unnameable", and every rename that OK tried got the errno foreseen
// for its line. `names` is how the batch directory compares names, which an undo's order
// depends on.
void expectForeseenAsHappened(const Lines& lines, const BatchRun& run,
                              const std::string& unnameable, BatchKind kind = BatchKind::kOrdinary,
                              NameCase names = {}) {
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.foreseen.size(), lines.size());
  EXPECT_EQ(run.happened, run.foreseen) << "the outcomes after OK";
  Lines foreseenFailures;
  std::vector<std::pair<std::string, int>> foreseenRenames;
  // The renames are tried in the order of the batch; entries that the rule step refuses
  // before their rename is tried have none.
  const RuleStep step(lines, kind, names);
  for (std::uint32_t i : step.order()) {
    const Outcome& f = run.foreseen[i];
    if (f) foreseenFailures.push_back(lines[i]);
    if (!refusedBeforeRename(f)) foreseenRenames.emplace_back(lines[i], f.err);
  }
  EXPECT_EQ(sorted(foreseenFailures), sorted(splitLines(unnameable)));
  ASSERT_EQ(run.renameResults.size(), foreseenRenames.size()) << "renames tried";
  for (std::size_t i = 0; i < foreseenRenames.size(); ++i) {
    EXPECT_EQ(run.renameResults[i], foreseenRenames[i].second)
        << foreseenRenames[i].first << ": " << std::strerror(run.renameResults[i]);
  }
}

// A directory mode of this value means: no batch directory at all.
constexpr mode_t kNoDirectory = 01000000;

struct BatchRow {
  const char* name;
  Lines entries;
  Lines lines;
  std::vector<Outcome> foreseen;
  mode_t mode = 0755;  // other modes run as an unprivileged user
  BatchKind kind = BatchKind::kOrdinary;
};

void PrintTo(const BatchRow& row, std::ostream* os) { *os << row.name; }

class ForeseenAgainstOk : public ::testing::TestWithParam<BatchRow> {
 protected:
  TempDir home;
};

TEST_P(ForeseenAgainstOk, MarksTheEntriesThatFail) {
  const BatchRow& row = GetParam();
  const std::string batchDir = home / "batch";
  const bool unprivileged = row.mode != 0755;
  if (row.mode != kNoDirectory) {
    ::mkdir(batchDir.c_str(), 0755);
    makeEntries(batchDir, row.entries);
  }
  writeFile(home / "renlist", crlf(row.lines));
  BatchRun run;
  if (unprivileged) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown((home / "renlist").c_str(), kNobody, kNobody), 0);
      if (row.mode != kNoDirectory) ASSERT_EQ(::chown(batchDir.c_str(), kNobody, kNobody), 0);
    }
    if (row.mode != kNoDirectory) ASSERT_EQ(::chmod(batchDir.c_str(), row.mode), 0);
    run = runUnprivileged([&] { return foreseeThenOk(batchDir, row.lines, row.kind); });
  } else {
    run = foreseeThenOk(batchDir, row.lines, row.kind);
  }
  EXPECT_EQ(run.foreseen, row.foreseen);
  expectForeseenAsHappened(row.lines, run, readFile(home / "unnameable"), row.kind);
}

// Ordinary batches, which run as listed: in a chain the order of the list decides.
const BatchRow kBatchRows[] = {
    {"existing target", {"a.jpg", "pic1.jpg"}, {"a.jpg > pic1.jpg"}, {fails(EEXIST)}},
    {"target is a directory or a hidden file",
     {"a", "sub/", ".hidden", "other/"},
     {"a > sub", "a > .hidden", "other > d"},
     {fails(EEXIST), fails(EEXIST), {}}},
    {"duplicate new names", {"a", "b"}, {"a > n", "b > n"}, {{}, takenBy(0)}},
    {"working chain", {"a", "b"}, {"b > c", "a > b"}, {{}, {}}},
    {"chain listed the other way", {"a", "b"}, {"a > b", "b > c"}, {fails(EEXIST), {}}},
    {"renumbering up",
     {"1", "2", "3"},
     {"1 > 2", "2 > 3", "3 > 4"},
     {fails(EEXIST), fails(EEXIST), {}}},
    {"renumbering down", {"2", "3", "4"}, {"2 > 1", "3 > 2", "4 > 3"}, {{}, {}, {}}},
    {"renumbering up, five",
     {"1", "2", "3", "4", "5"},
     {"1 > 2", "2 > 3", "3 > 4", "4 > 5", "5 > 6"},
     {fails(EEXIST), fails(EEXIST), fails(EEXIST), fails(EEXIST), {}}},
    {"renumbering up, listed out of order",
     {"1", "2", "3"},
     {"2 > 3", "3 > 4", "1 > 2"},
     {fails(EEXIST), {}, fails(EEXIST)}},
    {"renumbering up onto a file left out",
     {"1", "2", "3"},
     {"1 > 2", "2 > 3"},
     {fails(EEXIST), fails(EEXIST)}},
    {"two chains interleaved",
     {"1", "2", "a", "b"},
     {"1 > 2", "a > b", "2 > 3", "b > c"},
     {fails(EEXIST), fails(EEXIST), {}, {}}},
    {"chain whose first old name comes twice",
     {"a", "b"},
     {"a > b", "b > c", "a > d"},
     {fails(EEXIST), {}, {}}},
    // The file renamed to "1" is not the "1" the list meant: it is not renamed a second time.
    {"chain with its middle gone", {"0", "2"}, {"0 > 1", "1 > 2", "2 > 3"}, {{}, renamedBy(0), {}}},
    {"renamed twice: the source gone after the selection",
     {"0"},
     {"0 > 1", "1 > 2"},
     {{}, renamedBy(0)}},
    {"cycle of three",
     {"a", "b", "c"},
     {"a > b", "b > c", "c > a"},
     {fails(EEXIST), fails(EEXIST), fails(EEXIST)}},
    {"chain into a swap",
     {"a", "b", "c"},
     {"c > a", "a > b", "b > a"},
     {fails(EEXIST), fails(EEXIST), fails(EEXIST)}},
    {"swap", {"a", "b"}, {"a > b", "b > a"}, {fails(EEXIST), fails(EEXIST)}},
    // The file moved to "t" would be renamed a second time: that entry is not carried out.
    {"swap through a free name", {"a", "b"}, {"a > t", "b > a", "t > b"}, {{}, {}, renamedBy(0)}},
    {"name freed and taken again", {"a", "b"}, {"a > x", "b > a", "x > a"}, {{}, {}, renamedBy(0)}},
    {"name freed and taken again, the taker first",
     {"a", "b"},
     {"b > a", "a > x"},
     {fails(EEXIST), {}}},
    {"equal names", {"a"}, {"a > a", "gone > gone"}, {{}, fails(ENOENT)}},
    {"missing old file", {"b"}, {"gone > z", "b > c"}, {fails(ENOENT), {}}},
    {"renamed away by an earlier entry", {"a"}, {"a > b", "a > c"}, {{}, fails(ENOENT)}},
    {"case differs where case matters", {"a", "B"}, {"a > A", "B > b"}, {{}, {}}},
    {"not a pair", {"a"}, {"a to b", "", "a > b"}, {kNotAPair, kNotAPair, {}}},
    {"new name not allowed",
     {"a", "b"},
     {"a > x >", "b > y > z"},
     {kNameNotAllowed, kNameNotAllowed}},
    // Refused before any rename is tried: nothing is renamed outside the batch directory.
    {"not a plain name",
     {"a", "sub/"},
     {"a > sub/x", "a > ..", ". > y", "a > ", " > a"},
     {kNotPlain, kNotPlain, kNotPlain, kNotPlain, kNotPlain}},
    {"name the file system refuses",
     {"a", kLong255},
     {"a > " + kLong256, kLong256 + " > b", "gone > " + kLong256, kLong256 + " > " + kLong256,
      "a > " + kLong255, "a > b"},
     {fails(ENAMETOOLONG),
      fails(ENAMETOOLONG),
      fails(ENOENT),
      fails(ENAMETOOLONG),
      fails(EEXIST),
      {}}},
    {"directory that does not exist",
     {},
     {"a > b", "junk", "c > d"},
     {fails(ENOENT), kNotAPair, fails(ENOENT)},
     kNoDirectory},
    {"unreadable directory",
     {"a"},
     {"a > b", "a > a", "junk"},
     {fails(EACCES), fails(EACCES), kNotAPair},
     0000},
    // The renames open the directory with O_PATH, so one that can be searched but not read
    // is renamed in as its permissions allow; a case-only rename is read back by lookups.
    {"directory that can be searched but not read",
     {"a", "b"},
     {"a > c", "b > b", "b > B"},
     {{}, {}, {}},
     0300},
    {"directory that can be read but not searched",
     {"a"},
     {"a > b", "a > a"},
     {fails(EACCES), fails(EACCES)},
     0600},
    // Names are looked up before the permission to change the directory is checked.
    {"directory that cannot be written",
     {"a", "b"},
     {"a > c", "gone > d", "a > b", "b > b", "a > " + kLong256},
     {fails(EACCES), fails(ENOENT), fails(EEXIST), {}, fails(ENAMETOOLONG)},
     0500},
    {"unprivileged in a directory of its own",
     {"a", "b"},
     {"a > b", "a > c", "b > a"},
     {fails(EEXIST), {}, {}},
     0700},
};

// Undo batches, which run in chain order: each rename after the one that frees its new
// name, so that the undo of a chain listed either way restores every name. A cycle keeps
// the order of the list, and no file is renamed twice here either.
const BatchRow kUndoBatchRows[] = {
    {"chain listed the other way",
     {"a", "b"},
     {"a > b", "b > c"},
     {{}, {}},
     0755,
     BatchKind::kUndo},
    {"renumbering up",
     {"1", "2", "3"},
     {"1 > 2", "2 > 3", "3 > 4"},
     {{}, {}, {}},
     0755,
     BatchKind::kUndo},
    {"renumbering down",
     {"2", "3", "4"},
     {"2 > 1", "3 > 2", "4 > 3"},
     {{}, {}, {}},
     0755,
     BatchKind::kUndo},
    {"renumbering up, five",
     {"1", "2", "3", "4", "5"},
     {"1 > 2", "2 > 3", "3 > 4", "4 > 5", "5 > 6"},
     {{}, {}, {}, {}, {}},
     0755,
     BatchKind::kUndo},
    {"renumbering up, listed out of order",
     {"1", "2", "3"},
     {"2 > 3", "3 > 4", "1 > 2"},
     {{}, {}, {}},
     0755,
     BatchKind::kUndo},
    {"two chains interleaved",
     {"1", "2", "a", "b"},
     {"1 > 2", "a > b", "2 > 3", "b > c"},
     {{}, {}, {}, {}},
     0755,
     BatchKind::kUndo},
    {"chain whose first old name comes twice",
     {"a", "b"},
     {"a > b", "b > c", "a > d"},
     {{}, {}, fails(ENOENT)},
     0755,
     BatchKind::kUndo},
    {"chain with its middle gone",
     {"0", "2"},
     {"0 > 1", "1 > 2", "2 > 3"},
     {{}, fails(ENOENT), {}},
     0755,
     BatchKind::kUndo},
    {"renamed twice: the source gone after the selection",
     {"0"},
     {"0 > 1", "1 > 2"},
     {{}, fails(ENOENT)},
     0755,
     BatchKind::kUndo},
    {"name freed and taken again, the taker first",
     {"a", "b"},
     {"b > a", "a > x"},
     {{}, {}},
     0755,
     BatchKind::kUndo},
    {"cycle of three",
     {"a", "b", "c"},
     {"a > b", "b > c", "c > a"},
     {fails(EEXIST), fails(EEXIST), fails(EEXIST)},
     0755,
     BatchKind::kUndo},
    {"chain into a swap",
     {"a", "b", "c"},
     {"c > a", "a > b", "b > a"},
     {fails(EEXIST), fails(EEXIST), fails(EEXIST)},
     0755,
     BatchKind::kUndo},
    {"swap",
     {"a", "b"},
     {"a > b", "b > a"},
     {fails(EEXIST), fails(EEXIST)},
     0755,
     BatchKind::kUndo},
    // A rotation through a free name keeps its own order, and the file moved to "t" is not
    // renamed a second time.
    {"swap through a free name",
     {"a", "b"},
     {"a > t", "b > a", "t > b"},
     {{}, {}, renamedBy(0)},
     0755,
     BatchKind::kUndo},
    {"unprivileged in a directory of its own",
     {"a", "b"},
     {"a > b", "a > c", "b > a"},
     {fails(EEXIST), {}, fails(EEXIST)},
     0700,
     BatchKind::kUndo},
};

std::string rowName(const ::testing::TestParamInfo<BatchRow>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Batches, ForeseenAgainstOk, ::testing::ValuesIn(kBatchRows), rowName);
INSTANTIATE_TEST_SUITE_P(UndoBatches, ForeseenAgainstOk, ::testing::ValuesIn(kUndoBatchRows),
                         rowName);

// The order an undo batch runs in, on its own. Each row gives the lines and the indices in
// the order they are carried out.
struct OrderRow {
  const char* name;
  Lines lines;
  std::vector<std::uint32_t> order;
  NameCase names = {};
};

TEST(BatchOrder, EachEntryAfterTheOneWhoseOldNameItTakes) {
  const OrderRow rows[] = {
      {"no batch", {}, {}},
      {"no ties: the order of the list", {"b > y", "a > x", "c > z"}, {0, 1, 2}},
      {"chain up: its far end first", {"1 > 2", "2 > 3", "3 > 4"}, {2, 1, 0}},
      {"chain down: as listed", {"2 > 1", "3 > 2", "4 > 3"}, {0, 1, 2}},
      {"chain up of five", {"1 > 2", "2 > 3", "3 > 4", "4 > 5", "5 > 6"}, {4, 3, 2, 1, 0}},
      {"chain listed out of order", {"2 > 3", "0 > 1", "1 > 2"}, {0, 2, 1}},
      {"chain reached from its middle", {"2 > 3", "3 > 4", "1 > 2"}, {1, 0, 2}},
      {"two chains interleaved", {"1 > 2", "a > b", "2 > 3", "b > c"}, {2, 0, 3, 1}},
      {"chains apart keep their places", {"x > y", "1 > 2", "p > q", "2 > 3"}, {0, 3, 1, 2}},
      {"swap in list order", {"a > b", "b > a"}, {0, 1}},
      {"cycle of three in list order", {"a > b", "b > c", "c > a"}, {0, 1, 2}},
      // The walk meets these in the order 0, 2, 1; the cycle still goes as listed.
      {"cycle walked against the list", {"b > a", "c > b", "a > c"}, {0, 1, 2}},
      {"chain into a swap: the swap first", {"c > a", "a > b", "b > a"}, {1, 2, 0}},
      {"chain into a cycle listed after it",
       {"x > a", "p > q", "a > b", "b > c", "c > a"},
       {2, 3, 4, 0, 1}},
      {"chain into a cycle listed before it", {"a > b", "b > a", "x > a"}, {0, 1, 2}},
      {"rotation through a free name", {"a > t", "b > a", "t > b"}, {0, 1, 2}},
      // The first entry with an old name is the one that moves it, so only that one is
      // waited for.
      {"duplicate old names: the first is waited for", {"x > a", "a > y", "a > z"}, {1, 0, 2}},
      {"duplicate old names: the second waits for nothing", {"a > b", "a > c", "b > d"}, {2, 0, 1}},
      {"duplicate old names, one of them further on in the chain",
       {"a > b", "b > c", "b > d"},
       {1, 0, 2}},
      {"same name kept", {"a > a", "b > b"}, {0, 1}},
      // An entry that renames nothing frees no name: the taker waits for the real mover, and
      // the entry itself for the one that gives its name.
      {"same name beside a chain", {"sub > sub", "sub > y", "b > sub"}, {1, 2, 0}},
      {"same name in the undo of a chain", {"sub > sub", "y > sub", "s2 > b"}, {1, 0, 2}},
      {"same name before the entry moving its file", {"4 > e", "x > y", "4 > 4"}, {2, 0, 1}},
      {"same name after its taker", {"x > sub", "sub > sub", "sub > y"}, {2, 0, 1}},
      {"lines without \" > \" tie nothing", {"junk", "1 > 2", "", "2 > 3"}, {0, 3, 1, 2}},
      // Such a rename fails anyway: waiting for it would only move its neighbour later.
      {"old name not plain", {"q > a/b", "a/b > z"}, {0, 1}},
      {"new name not plain", {"q > r", "r > ."}, {0, 1}},
      {"new name empty", {"q > r", "r > "}, {0, 1}},
      {"old name a parent", {"q > ..", ".. > z"}, {0, 1}},
      // Where the directory ignores case, b1.txt is the file B1.txt names.
      {"names compared as the directory folds them",
       {"a.txt > B1.txt", "b1.txt > B2.txt"},
       {1, 0},
       {true, CaseFold::kAscii}},
      {"names apart where case matters", {"a.txt > B1.txt", "b1.txt > B2.txt"}, {0, 1}},
  };
  for (const OrderRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(batchOrder(BatchNames(row.lines, row.names)), row.order);
  }
}

// Whatever the lines: every index exactly once, and an entry that waits for another comes
// after it, unless both lie on one cycle, whose entries keep the order of the list.
TEST(BatchOrder, EveryEntryOnceAndAfterTheOneItWaitsFor) {
  static const Lines kNames = {"a", "b", "c", "d", "e", "f", "g", "x/y", ""};
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int round = 0; round < 2000; ++round) {
    Lines lines;
    for (std::size_t n = pick(12); n > 0; --n) {
      if (pick(10) == 0) {
        lines.push_back("no pair");
      } else {
        lines.push_back(kNames[pick(kNames.size())] + " > " + kNames[pick(kNames.size())]);
      }
    }
    std::string trace = "lines";
    for (const auto& l : lines) trace += " [" + l + "]";
    SCOPED_TRACE(trace);
    const auto pairs = splitAll(lines);
    const std::vector<std::uint32_t> order = batchOrder(BatchNames(lines, NameCase{}));
    ASSERT_EQ(order.size(), lines.size());
    std::vector<std::size_t> at(lines.size(), SIZE_MAX);
    for (std::size_t k = 0; k < order.size(); ++k) {
      ASSERT_LT(order[k], lines.size());
      ASSERT_EQ(at[order[k]], SIZE_MAX) << "index " << order[k] << " twice";
      at[order[k]] = k;
    }
    // What each entry waits for, worked out the slow way.
    auto plain = [&](std::size_t i) {
      return pairs[i] && isPlainName(pairs[i]->oldName) && isPlainName(pairs[i]->newName);
    };
    auto same = [&](std::size_t i) { return pairs[i]->oldName == pairs[i]->newName; };
    // The first entry, not keeping its name, whose old (or new) name is `name`.
    auto firstWith = [&](std::string_view name, bool byNew) {
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (plain(j) && !same(j) && (byNew ? pairs[j]->newName : pairs[j]->oldName) == name) {
          return j;
        }
      }
      return SIZE_MAX;
    };
    std::vector<std::size_t> waitsFor(lines.size(), SIZE_MAX);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!plain(i) || same(i)) continue;
      const std::size_t j = firstWith(pairs[i]->newName, false);
      if (j != i) waitsFor[i] = j;
    }
    // A same-name entry comes after the entry giving its name, else right before the entry
    // moving its file away.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!plain(i) || !same(i)) continue;
      if (const std::size_t giver = firstWith(pairs[i]->newName, true); giver != SIZE_MAX) {
        waitsFor[i] = giver;
      } else if (const std::size_t mover = firstWith(pairs[i]->oldName, false); mover != SIZE_MAX) {
        waitsFor[i] = waitsFor[mover];
        waitsFor[mover] = i;
      }
    }
    auto onOneCycle = [&](std::size_t i, std::size_t j) {
      for (std::size_t k = waitsFor[j], steps = 0; k != SIZE_MAX && steps <= lines.size();
           k = waitsFor[k], ++steps) {
        if (k == i) return true;
      }
      return false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t j = waitsFor[i];
      if (j == SIZE_MAX) continue;
      if (onOneCycle(i, j)) {
        EXPECT_EQ(at[i] < at[j], i < j) << lines[i] << " and " << lines[j] << " on one cycle";
      } else {
        EXPECT_GT(at[i], at[j]) << lines[i] << " waits for " << lines[j];
      }
    }
    if (HasFailure()) return;
  }
}

// Random small batches over random directories, each run once as listed and once as an
// undo, in chain order. The names come from a small alphabet, so that doubled new names,
// chains, swaps and names taken by directories come up often; most batches hold a chain of 2
// to 5 links besides, run up or down, listed in any order, sometimes closed into a cycle, its
// files there or not.
class RandomBatches : public ::testing::Test {
 protected:
  struct Case {
    Lines entries;
    Lines lines;
    mode_t mode;
  };

  static Case makeCase(unsigned seed, bool anyMode) {
    static const Lines kNames = {"a", "b", "c", "A", "d.txt", ".e"};
    static const Lines kOdd = {"x >", "../a", "", "gone", kLong256};
    static const mode_t kModes[] = {0700, 0500, 0300, 0000, 0600, 0100, 0755};
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    Case c;
    for (const std::string& name : kNames) {
      if (pick(2) == 0) c.entries.push_back(pick(6) == 0 ? name + "/" : name);
    }
    auto anyName = [&] {
      return pick(8) == 0 ? kOdd[pick(kOdd.size())] : kNames[pick(kNames.size())];
    };
    for (std::size_t n = 1 + pick(7); n > 0; --n) {
      if (pick(16) == 0) {
        c.lines.push_back(anyName() + " to " + anyName());
        continue;
      }
      std::string oldName = anyName();
      c.lines.push_back(oldName + " > " + (pick(8) == 0 ? oldName : anyName()));
    }
    c.mode = anyMode ? kModes[pick(std::size(kModes))] : 0755;
    if (pick(4) != 0) addChain(c, pick);
    return c;
  }

  // A chain "n1 > n2", "n2 > n3", ... of 2 to 5 links over numbered names and a few of the
  // alphabet's, each line put anywhere among the others.
  template <typename Pick>
  static void addChain(Case& c, Pick& pick) {
    static const Lines kLinks = {"1", "2", "3", "4", "5", "6", "a", "b", "A"};
    Lines names;
    const std::size_t links = 2 + pick(4);
    const bool numbered = pick(3) != 0;
    const std::size_t start = pick(3);
    while (names.size() < links + 1) {
      std::string name =
          numbered ? std::to_string(start + names.size()) : kLinks[pick(kLinks.size())];
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (numbered && pick(2) == 0) std::reverse(names.begin(), names.end());  // down
    if (pick(5) == 0) names.back() = names.front();                          // a cycle
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The old names mostly there, so that the chain runs, and its far end mostly free: a
      // name missing or taken is what breaks it.
      const bool farEnd = i + 1 == names.size();
      if ((farEnd ? pick(4) == 0 : pick(5) != 0) && !hasEntry(c, names[i])) {
        c.entries.push_back(names[i]);
      }
      if (farEnd) break;
      const auto at = c.lines.begin() + static_cast<std::ptrdiff_t>(pick(c.lines.size() + 1));
      c.lines.insert(at, names[i] + " > " + names[i + 1]);
    }
  }

  static bool hasEntry(const Case& c, const std::string& name) {
    return std::find(c.entries.begin(), c.entries.end(), name) != c.entries.end() ||
           std::find(c.entries.begin(), c.entries.end(), name + "/") != c.entries.end();
  }

  void runSeeds(unsigned first, unsigned count, bool unprivileged) {
    if (unprivileged && ::geteuid() == 0) {
      ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
    }
    for (unsigned seed = first; seed < first + count; ++seed) {
      for (const BatchKind kind : {BatchKind::kOrdinary, BatchKind::kUndo}) {
        runCase(seed, makeCase(seed, unprivileged), kind, unprivileged);
        if (HasFailure()) return;  // the first case that goes wrong tells enough
      }
    }
  }

  void runCase(unsigned seed, const Case& c, BatchKind kind, bool unprivileged) {
    const bool undo = kind == BatchKind::kUndo;
    std::string trace = "seed " + std::to_string(seed) + (undo ? ", undo" : ", as listed") +
                        ", mode 0" + std::to_string((c.mode >> 6) & 7) +
                        std::to_string((c.mode >> 3) & 7) + std::to_string(c.mode & 7) +
                        ", entries";
    for (const auto& e : c.entries) trace += " [" + e + "]";
    trace += ", lines";
    for (const auto& l : c.lines) trace += " [" + l.substr(0, 40) + "]";
    SCOPED_TRACE(trace);

    const std::string dir = home / ("batch" + std::to_string(seed) + (undo ? "u" : ""));
    ::mkdir(dir.c_str(), 0755);
    makeEntries(dir, c.entries);
    for (const char* name : {"renlist", "undolist", "unnameable"}) ::unlink((home / name).c_str());
    writeFile(home / "renlist", crlf(c.lines));
    BatchRun run;
    if (unprivileged) {
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((home / "renlist").c_str(), kNobody, kNobody), 0);
      }
      ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);
      run = runUnprivileged([&] { return foreseeThenOk(dir, c.lines, kind); });
    } else {
      run = foreseeThenOk(dir, c.lines, kind);
    }
    expectForeseenAsHappened(c.lines, run, readFile(home / "unnameable"), kind);
  }

  TempDir home;
};

TEST_F(RandomBatches, ForeseenFailuresAreTheFailuresThatHappen) { runSeeds(1, 400, false); }

TEST_F(RandomBatches, ForeseenFailuresAreTheFailuresThatHappenWhateverThePermissions) {
  runSeeds(10001, 150, true);
}

// Where the directory ignores letter case, names are compared as it compares them. No such
// file system is at hand in a test, so these run on snapshots made by hand.
struct ReplayRow {
  const char* name;
  Lines names;
  Lines lines;
  std::vector<Outcome> ignoringCase;
  std::vector<Outcome> heedingCase;
  int writeErrno = 0;
  BatchKind kind = BatchKind::kOrdinary;
};

TEST(Replay, ComparesNamesAsTheDirectoryDoes) {
  const ReplayRow rows[] = {
      {"case-only rename of the file itself", {"A.jpg"}, {"a.jpg > A.JPG"}, {{}}, {fails(ENOENT)}},
      // A.JPG is, either way, the file that the first entry has just renamed.
      {"the same in the stored case",
       {"a.jpg"},
       {"a.jpg > A.JPG", "A.JPG > b"},
       {{}, renamedBy(0)},
       {{}, renamedBy(0)}},
      // Where case matters, "A.JPG > b" goes first, as it moves the old name of the other
      // entry's new one away. Where it does not, the case-only rename keeps its file where
      // the drive looks it up, so it goes first, and A.JPG is then the file it renamed.
      {"the same in the stored case, undone",
       {"a.jpg"},
       {"a.jpg > A.JPG", "A.JPG > b"},
       {{}, renamedBy(0)},
       {{}, fails(ENOENT)},
       0,
       BatchKind::kUndo},
      {"another file in another case",
       {"a.jpg", "B.jpg"},
       {"a.jpg > b.JPG"},
       {fails(EEXIST)},
       {{}}},
      {"new names differing in case only",
       {"x", "y"},
       {"x > N", "y > n"},
       {{}, takenBy(0)},
       {{}, {}}},
      {"old name in another case", {"Photo.JPG"}, {"photo.jpg > p1.jpg"}, {{}}, {fails(ENOENT)}},
      {"equal names in another case",
       {"Photo.JPG"},
       {"photo.jpg > photo.jpg"},
       {{}},
       {fails(ENOENT)}},
      {"swap by case", {"a", "B"}, {"a > b", "B > A"}, {fails(EEXIST), fails(EEXIST)}, {{}, {}}},
      // On a drive that ignores case, b1.txt is the file just renamed to B1.txt: it is not
      // renamed a second time.
      {"old name given in another case",
       {"a.txt"},
       {"a.txt > B1.txt", "b1.txt > B2.txt"},
       {{}, renamedBy(0)},
       {{}, fails(ENOENT)}},
      {"old name given in another case, undone",
       {"a.txt"},
       {"a.txt > B1.txt", "b1.txt > B2.txt"},
       {{}, fails(ENOENT)},
       {{}, fails(ENOENT)},
       0,
       BatchKind::kUndo},
      // An undo moves b1.txt away before B1.txt is given, as the drive takes them for one
      // name; as listed, B1.txt is still taken.
      {"name freed in another case",
       {"a.txt", "b1.txt"},
       {"a.txt > B1.txt", "b1.txt > B2.txt"},
       {fails(EEXIST), {}},
       {{}, {}}},
      {"name freed in another case, undone",
       {"a.txt", "b1.txt"},
       {"a.txt > B1.txt", "b1.txt > B2.txt"},
       {{}, {}},
       {{}, {}},
       0,
       BatchKind::kUndo},
      {"case-only rename where the directory cannot be written",
       {"a"},
       {"a > A"},
       {fails(EACCES)},
       {fails(EACCES)},
       EACCES},
      {"read-only file system before a missing file",
       {"a"},
       {"gone > b", "a > a"},
       {fails(EROFS), {}},
       {fails(EROFS), {}},
       EROFS},
  };
  for (const ReplayRow& row : rows) {
    SCOPED_TRACE(row.name);
    DirSnapshot dir;
    dir.names = row.names;
    dir.writeErrno = row.writeErrno;
    dir.ignoresCase = true;
    EXPECT_EQ(foresee(row.lines, dir, row.kind), row.ignoringCase) << "ignoring case";
    dir.ignoresCase = false;
    EXPECT_EQ(foresee(row.lines, dir, row.kind), row.heedingCase) << "heeding case";
  }
}

TEST(Replay, NameLimitOfTheFileSystem) {
  DirSnapshot dir;
  dir.names = {"a", "bb"};
  dir.nameMax = 8;
  EXPECT_EQ(foresee(Lines{"a > 12345678", "bb > 123456789", "123456789 > c"}, dir),
            (std::vector<Outcome>{{}, fails(ENAMETOOLONG), fails(ENAMETOOLONG)}));
  dir.nameMax = std::numeric_limits<long>::max();
  const std::string path(PATH_MAX, 'p');
  EXPECT_EQ(foresee(Lines{"bb > " + path}, dir),
            (std::vector<Outcome>{{Failure::kTooLongAnywhere, ENAMETOOLONG}}))
      << "a name as long as a path is never handed on";
}

class Snapshot : public ::testing::Test {
 protected:
  TempDir home;
};

TEST_F(Snapshot, ListsEveryEntryOfTheDirectory) {
  const std::string dir = home / "batch";
  ::mkdir(dir.c_str(), 0755);
  makeEntries(dir, {"a.jpg", ".hidden", "sub/", "Mixed"});
  ASSERT_EQ(::symlink("nowhere", (dir + "/dangling").c_str()), 0);
  DirSnapshot snap = takeSnapshot(dir, {});
  EXPECT_EQ(snap.openErrno, 0);
  EXPECT_EQ(snap.searchErrno, 0);
  EXPECT_EQ(snap.writeErrno, 0);
  EXPECT_EQ(sorted(snap.names), (Lines{".hidden", "Mixed", "a.jpg", "dangling", "sub"}));
  EXPECT_EQ(snap.nameMax, 255) << "ext4 and tmpfs";
  EXPECT_FALSE(snap.ignoresCase);
}

TEST_F(Snapshot, CaseIsHeededWhereTwoNamesOfOneFileDifferInCaseOnly) {
  const std::string dir = home / "batch";
  ::mkdir(dir.c_str(), 0755);
  writeFile(dir + "/ab", "x");
  ASSERT_EQ(::link((dir + "/ab").c_str(), (dir + "/AB").c_str()), 0);
  EXPECT_FALSE(takeSnapshot(dir, {}).ignoresCase) << "a second link is no sign";
  EXPECT_FALSE(takeSnapshot(home / "empty-not-made", {}).ignoresCase);
  const std::string digits = home / "digits";
  ::mkdir(digits.c_str(), 0755);
  makeEntries(digits, {"1", "2"});
  EXPECT_FALSE(takeSnapshot(digits, {}).ignoresCase) << "no letters: the directory's marks";
}

TEST_F(Snapshot, DirectoryThatCannotBeOpened) {
  writeFile(home / "file", "x");
  EXPECT_EQ(takeSnapshot(home / "missing", {}).openErrno, ENOENT);
  EXPECT_EQ(takeSnapshot(home / "file", {}).openErrno, ENOTDIR);
  EXPECT_EQ(foresee(Lines{"a > b", "no pair", "a > x >"}, takeSnapshot(home / "file", {})),
            (std::vector<Outcome>{fails(ENOTDIR), kNotAPair, kNameNotAllowed}));
}

// A descriptor that can search the directory but not read it: the names the batch mentions
// are looked up one by one, and the replay agrees with the rename primitive on that
// descriptor.
TEST_F(Snapshot, DirectoryThatCanBeSearchedButNotReadIsProbed) {
  const std::string dir = home / "batch";
  ::mkdir(dir.c_str(), 0755);
  makeEntries(dir, {"a", "b", "sub/", "unmentioned"});
  const Lines lines = {"a > b", "b > c", "a > sub", "gone > x", "a > a", "junk", "a > c"};
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(dir.c_str(), 0300), 0);
  DirSnapshot probed;
  BatchRun run = runUnprivileged([&] {
    BatchRun r;
    int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string("O_PATH open: ") + std::strerror(errno));
    DirSnapshot snap = snapshotOf(fd, lines);
    std::vector<std::string> names = snap.names;
    std::sort(names.begin(), names.end());
    if (names != Lines{"a", "b", "sub"}) throw std::runtime_error("probed the wrong names");
    r.foreseen = foresee(lines, snap);
    // An ordinary batch goes as listed.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (refusedBeforeRename(r.foreseen[i])) continue;
      const auto pair = splitline(lines[i]);
      r.renameResults.push_back(
          renameNoReplace(fd, std::string(pair->oldName), std::string(pair->newName)));
    }
    ::close(fd);
    return r;
  });
  ASSERT_EQ(run.error, "");
  // "a > b" finds b still there, and "a > sub" the directory; "a > a" finds a, which stays,
  // and "a > c" finds c given by "b > c".
  EXPECT_EQ(run.foreseen,
            (std::vector<Outcome>{
                fails(EEXIST), {}, fails(EEXIST), fails(ENOENT), {}, kNotAPair, takenBy(1)}));
  std::vector<int> foreseenRenames;
  for (const Outcome& f : run.foreseen) {
    if (!refusedBeforeRename(f)) foreseenRenames.push_back(f.err);
  }
  EXPECT_EQ(run.renameResults, foreseenRenames);
}

struct ReasonRow {
  const char* line;
  Outcome outcome;
  const char* reason;
};

std::string traceOf(const ReasonRow& row) {
  return row.line + std::string(" / failure ") +
         std::to_string(static_cast<int>(row.outcome.failure)) + ", errno " +
         std::to_string(row.outcome.err);
}

TEST(FailureReason, SaysWhyInPlainWords) {
  const ReasonRow rows[] = {
      {"a.jpg > pic1.jpg", fails(EEXIST), "A file named pic1.jpg already exists."},
      {"b.jpg > pic1.jpg", takenBy(0), "pic1.jpg is the new name of an earlier entry too."},
      {"a.jpg > pic1.jpg", fails(ENOENT), "a.jpg is no longer in this directory."},
      {"t > b", renamedBy(0),
       "t is a name this batch has just given to another file, which is not renamed twice."},
      {"a.jpg > x >", kNameNotAllowed, "This new name is not allowed here."},
      {"a.jpg to b.jpg", kNotAPair,
       "This line is not an old name and a new name with \" > \" between them."},
      {"a > b", fails(EACCES), "Permission denied: you may not rename files in this directory."},
      {"a > b", fails(EPERM), "The system does not allow this file to be renamed."},
      {"a > b", fails(EROFS), "This directory is on a file system that cannot be written to."},
      {"a > b", fails(ENAMETOOLONG), "The name is too long for this file system."},
      {"a > ../b", kNotPlain, "The file system refused the name."},
      {"a > b", fails(EILSEQ), "The file system refused the name."},
      {"a > b", {}, ""},
  };
  for (const ReasonRow& row : rows) {
    SCOPED_TRACE(traceOf(row));
    EXPECT_EQ(failureReason(row.line, row.outcome), row.reason);
  }
  EXPECT_TRUE(failureReason("a > b", fails(EIO)).starts_with("The system refused the rename: "));
}

// The finer reasons: a file of someone else's where only one's own may be renamed, files and
// directories marked immutable or append-only, names too long in UTF-16, and names taken in
// a letter case that ASCII tells apart, on hand-made snapshots.
constexpr Outcome kSticky{Failure::kSticky, EPERM};
constexpr Outcome kImmutable{Failure::kImmutable, EPERM};
constexpr Outcome kTooLongUtf16{Failure::kTooLongUtf16, ENAMETOOLONG};
constexpr Outcome kTakenInOtherCase{Failure::kTakenInOtherCase, EEXIST};

std::string times(std::string_view piece, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += piece;
  return s;
}

struct MarksRow {
  const char* name;
  Lines names;
  Lines locked;  // immutable or append-only
  Lines others;  // someone else's
  Lines lines;
  std::vector<Outcome> foreseen;
  bool ownFilesOnly = true;
  bool dirLocked = false;
  int writeErrno = 0;
  bool ignoresCase = false;
  BatchKind kind = BatchKind::kOrdinary;
};

TEST(Replay, FilesThatMayNotLeaveTheirNames) {
  const MarksRow rows[] = {
      {"someone else's file where only one's own may be renamed",
       {"a", "b"},
       {},
       {"a"},
       {"a > x", "b > y"},
       {kSticky, {}}},
      {"someone else's file where all may be renamed", {"a"}, {}, {"a"}, {"a > x"}, {{}}, false},
      // The name is looked up, then taken, before the file's removal from its name is
      // checked.
      {"missing and taken names come first",
       {"a", "b"},
       {"b"},
       {"a"},
       {"gone > x", "a > b", "b > a"},
       {fails(ENOENT), fails(EEXIST), fails(EEXIST)}},
      {"an entry that keeps its name renames nothing",
       {"a", "b"},
       {"b"},
       {"a"},
       {"a > a", "b > b"},
       {{}, {}}},
      {"immutable or append-only file",
       {"i", "x"},
       {"i"},
       {},
       {"i > j", "x > y"},
       {kImmutable, {}}},
      {"sticky comes before the file's own marks", {"a"}, {"a"}, {"a"}, {"a > b"}, {kSticky}},
      // As listed, "2" and "3" are still taken; undone, "3 > 4" goes first and "2 > 3" cannot
      // move its file, so "3" is free but "2" is not.
      {"chain through a file that stays",
       {"1", "2", "3"},
       {},
       {"2"},
       {"1 > 2", "2 > 3", "3 > 4"},
       {fails(EEXIST), fails(EEXIST), {}}},
      {"chain through a file that stays, undone",
       {"1", "2", "3"},
       {},
       {"2"},
       {"1 > 2", "2 > 3", "3 > 4"},
       {fails(EEXIST), kSticky, {}},
       true,
       false,
       0,
       false,
       BatchKind::kUndo},
      {"swap through a free name, its first file staying",
       {"a", "b"},
       {"a"},
       {},
       {"a > t", "b > a", "t > b"},
       {kImmutable, fails(EEXIST), fails(ENOENT)}},
      {"marked file under its name in another case",
       {"Photo.JPG"},
       {"photo.jpg"},
       {},
       {"photo.jpg > p1.jpg", "PHOTO.JPG > p2.jpg"},
       {kImmutable, kImmutable},
       true,
       false,
       0,
       true},
      {"immutable or append-only directory",
       {"a", "b"},
       {},
       {},
       {"a > c", "a > b", "gone > d", "b > b"},
       {kImmutable, fails(EEXIST), fails(ENOENT), {}},
       false,
       true},
      // The permission to change an immutable directory is refused with EPERM.
      {"immutable directory refusing the write",
       {"a"},
       {},
       {},
       {"a > c"},
       {kImmutable},
       false,
       true,
       EPERM},
      {"a directory that cannot be written comes first",
       {"a"},
       {"a"},
       {"a"},
       {"a > c"},
       {fails(EACCES)},
       true,
       false,
       EACCES},
  };
  for (const MarksRow& row : rows) {
    SCOPED_TRACE(row.name);
    DirSnapshot dir;
    dir.names = row.names;
    dir.lockedNames = row.locked;
    dir.othersFiles = row.others;
    dir.ownFilesOnly = row.ownFilesOnly;
    dir.dirLocked = row.dirLocked;
    dir.writeErrno = row.writeErrno;
    dir.ignoresCase = row.ignoresCase;
    EXPECT_EQ(foresee(row.lines, dir, row.kind), row.foreseen);
  }
}

// How a file system that keeps names in UTF-16 counts them.
struct Utf16Row {
  const char* name;
  Lines names;
  Lines lines;
  std::vector<Outcome> foreseen;
};

const std::string kE = "\xC3\xA9";              // U+00E9, one unit in two bytes
const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, two units in four bytes

TEST(Replay, NamesCountedInUtf16Units) {
  // ntfs-3g and the kernel's NTFS and exFAT: 255 units, the bytes not counted, and a lookup
  // of a longer name refused.
  DirSnapshot ntfs;
  ntfs.names = {"a", "b", "c", times(kE, 255)};
  ntfs.nameMax = std::numeric_limits<long>::max();
  ntfs.utf16Max = 255;
  const Utf16Row ntfsRows[] = {
      {"two-byte letters up to the limit", {}, {"a > " + times(kE, 255)}, {fails(EEXIST)}},
      {"two-byte letters",
       {},
       {"a > x" + times(kE, 254), "b > y" + times(kE, 255)},
       {{}, kTooLongUtf16}},
      {"four-byte letters count two",
       {},
       {"a > " + times(kSmile, 127) + "x", "b > " + times(kSmile, 128),
        "c > " + std::string(254, 'x') + kSmile},
       {{}, kTooLongUtf16, kTooLongUtf16}},
      {"bytes that are not UTF-8 count one each",
       {},
       {"a > " + std::string(255, '\xFF'), "b > " + std::string(256, '\xFF'),
        "c > " + times("\xF0\x9F\x98", 85) + "\xE2\x82"},
       {{}, kTooLongUtf16, kTooLongUtf16}},
      {"ASCII beyond 255 bytes", {}, {"a > " + std::string(256, 'x')}, {kTooLongUtf16}},
      // The old name is looked up before the new one.
      {"old name too long, or missing",
       {},
       {times(kE, 256) + " > x", "gone > " + times(kE, 256),
        times(kE, 256) + " > " + times(kE, 256)},
       {kTooLongUtf16, fails(ENOENT), kTooLongUtf16}},
  };
  for (const Utf16Row& row : ntfsRows) {
    SCOPED_TRACE(std::string("ntfs: ") + row.name);
    EXPECT_EQ(foresee(row.lines, ntfs), row.foreseen);
  }

  // lowntfs-3g: 255 bytes as well.
  DirSnapshot lowntfs = ntfs;
  lowntfs.nameMax = 255;
  EXPECT_EQ(foresee(Lines{"a > " + times(kE, 127), "b > " + times(kE, 128),
                          "c > " + std::string(256, 'x')},
                    lowntfs),
            (std::vector<Outcome>{{}, fails(ENAMETOOLONG), fails(ENAMETOOLONG)}));

  // FAT: a longer name is merely not found, and the rename refuses it as a new name, after
  // the checks of the directory; fusefat refuses with EPERM and takes ASCII names only.
  DirSnapshot fat;
  fat.names = {"a", "b", "c", "t"};
  fat.nameMax = std::numeric_limits<long>::max();
  fat.utf16Max = 255;
  fat.lookupRefusesLongNames = false;
  const std::string long256(256, 'x');
  EXPECT_EQ(foresee(Lines{long256 + " > y", "a > " + long256, "b > " + times(kE, 3)}, fat),
            (std::vector<Outcome>{fails(ENOENT), kTooLongUtf16, {}}));
  fat.writeErrno = EACCES;
  EXPECT_EQ(foresee(Lines{"a > " + long256}, fat), std::vector<Outcome>{fails(EACCES)});
  fat.writeErrno = 0;
  DirSnapshot fusefat = fat;
  fusefat.refusedNameErrno = EPERM;
  fusefat.asciiNamesOnly = true;
  EXPECT_EQ(foresee(Lines{"a > " + long256, "b > " + kE + ".jpg", "c > " + std::string(255, 'x'),
                          "t > b", "gone > " + kE},
                    fusefat),
            (std::vector<Outcome>{{Failure::kTooLongUtf16, EPERM},
                                  {Failure::kNameRefused, EPERM},
                                  {},
                                  fails(EEXIST),
                                  fails(ENOENT)}));

  // Where only bytes count, nothing changes.
  DirSnapshot ext4;
  ext4.names = {"a"};
  EXPECT_EQ(foresee(Lines{"a > " + times(kE, 128)}, ext4),
            std::vector<Outcome>{fails(ENAMETOOLONG)});
  EXPECT_EQ(foresee(Lines{"a > " + times(kE, 127)}, ext4), std::vector<Outcome>{{}});
}

// Letter case beyond ASCII, where the directory ignores case: by each code point's simple
// upper-case mapping (ext4, f2fs, tmpfs), by that of the Basic Multilingual Plane alone (NTFS
// and exFAT), or by ASCII letters alone (FAT).
struct CaseRow {
  const char* name;
  Lines names;
  Lines lines;
  std::vector<Outcome> unicode;
  std::vector<Outcome> bmp;
  std::vector<Outcome> ascii;
  std::vector<Outcome> heeding;
};

TEST(Replay, LetterCaseBeyondAscii) {
  const std::string eAcute = "\xC3\xA9", eAcuteUpper = "\xC3\x89";  // é, É
  const std::string omega = "\xCF\x89", omegaUpper = "\xCE\xA9";    // ω, Ω
  const std::string deseret = "\xF0\x90\x90\xA8", deseretUpper = "\xF0\x90\x90\x80";
  const std::string sharpS = "\xC3\x9F", sharpSUpper = "\xE1\xBA\x9E";  // ß, ẞ
  const std::string privet = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string privetUpper = "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2";
  const CaseRow rows[] = {
      {"another file in another case beyond ASCII",
       {eAcute + ".jpg", "a"},
       {"a > " + eAcuteUpper + ".jpg"},
       {kTakenInOtherCase},
       {kTakenInOtherCase},
       {{}},
       {{}}},
      {"another file in another ASCII case",
       {"a.jpg", "b"},
       {"b > A.JPG"},
       {fails(EEXIST)},
       {fails(EEXIST)},
       {fails(EEXIST)},
       {{}}},
      {"Greek and Cyrillic",
       {omega + ".txt", privet, "a", "b"},
       {"a > " + omegaUpper + ".txt", "b > " + privetUpper},
       {kTakenInOtherCase, kTakenInOtherCase},
       {kTakenInOtherCase, kTakenInOtherCase},
       {{}, {}},
       {{}, {}}},
      {"both ASCII and other letters in another case",
       {eAcute + "a", "x"},
       {"x > " + eAcuteUpper + "A"},
       {kTakenInOtherCase},
       {kTakenInOtherCase},
       {{}},
       {{}}},
      // Unicode gives the sharp s no simple upper case of its own.
      {"sharp s",
       {"stra" + sharpS, "x", "y"},
       {"x > STRA" + sharpSUpper, "y > STRASS"},
       {{}, {}},
       {{}, {}},
       {{}, {}},
       {{}, {}}},
      {"beyond the Basic Multilingual Plane",
       {deseret, "x"},
       {"x > " + deseretUpper},
       {kTakenInOtherCase},
       {{}},
       {{}},
       {{}}},
      {"old name in another case",
       {eAcuteUpper + ".jpg"},
       {eAcute + ".jpg > x"},
       {{}},
       {{}},
       {fails(ENOENT)},
       {fails(ENOENT)}},
      // The rename execution takes a taken name for the file's own only where it differs in
      // ASCII case alone.
      {"case-only rename of the file itself",
       {eAcute + ".jpg", "b.jpg"},
       {eAcute + ".jpg > " + eAcuteUpper + ".jpg", "b.jpg > B.JPG"},
       {kTakenInOtherCase, {}},
       {kTakenInOtherCase, {}},
       {{}, {}},
       {{}, {}}},
      {"new names differing beyond ASCII case only",
       {"x", "y"},
       {"x > " + eAcute, "y > " + eAcuteUpper},
       {{}, {Failure::kTakenInOtherCase, EEXIST, 0}},
       {{}, {Failure::kTakenInOtherCase, EEXIST, 0}},
       {{}, {}},
       {{}, {}}},
      {"swap by case",
       {eAcute, "B"},
       {eAcute + " > b", "B > " + eAcuteUpper},
       {fails(EEXIST), kTakenInOtherCase},
       {fails(EEXIST), kTakenInOtherCase},
       {fails(EEXIST), {}},
       {{}, {}}},
      // Bytes that are not UTF-8 fold as themselves: Latin-1 é and É stay apart.
      {"bytes that are not UTF-8",
       {"\xE9", "\xFF", "\xC3", "a", "b", "c"},
       {"a > \xC9", "b > \xFF", "c > \xC3\xA9"},
       {{}, fails(EEXIST), {}},
       {{}, fails(EEXIST), {}},
       {{}, fails(EEXIST), {}},
       {{}, fails(EEXIST), {}}},
  };
  for (const CaseRow& row : rows) {
    SCOPED_TRACE(row.name);
    DirSnapshot dir;
    dir.names = row.names;
    dir.ignoresCase = true;
    dir.caseFold = DirSnapshot::CaseFold::kUnicode;
    EXPECT_EQ(foresee(row.lines, dir), row.unicode) << "every code point";
    dir.caseFold = DirSnapshot::CaseFold::kBmp;
    EXPECT_EQ(foresee(row.lines, dir), row.bmp) << "the Basic Multilingual Plane";
    dir.caseFold = DirSnapshot::CaseFold::kAscii;
    EXPECT_EQ(foresee(row.lines, dir), row.ascii) << "ASCII";
    dir.ignoresCase = false;
    dir.caseFold = DirSnapshot::CaseFold::kUnicode;
    EXPECT_EQ(foresee(row.lines, dir), row.heeding) << "heeding case";
  }
}

TEST(FailureReason, SaysTheFinerReason) {
  const ReasonRow rows[] = {
      {"a > b", kSticky,
       "Only the owner of a file may rename it in this folder, and this file belongs to "
       "someone else."},
      {"a > b", kImmutable,
       "This file is marked immutable or append-only, so the system does not allow it to be "
       "renamed."},
      {"a > b", kTooLongUtf16,
       "The name is too long for this file system, which allows 255 characters (counted as it "
       "stores them)."},
      {"a > b",
       {Failure::kTooLongUtf16, EPERM},
       "The name is too long for this file system, which allows 255 characters (counted as it "
       "stores them)."},
      {"x > \xC3\x89.jpg", kTakenInOtherCase,
       "A file named \xC3\x89.jpg already exists in another letter case, which this file "
       "system does not tell apart."},
      {"a > \xC3\xA9", {Failure::kNameRefused, EPERM}, "The file system refused the name."},
      {"a > b", fails(EPERM), "The system does not allow this file to be renamed."},
      // No failure has no reason, whatever else the outcome holds.
      {"a > b", {Failure::kNone, 0, 0}, ""},
  };
  for (const ReasonRow& row : rows) {
    SCOPED_TRACE(traceOf(row));
    EXPECT_EQ(failureReason(row.line, row.outcome), row.reason);
  }
  EXPECT_EQ(failureReason("x > \xC3\x89", {Failure::kTakenInOtherCase, EEXIST, 0}),
            "A file named \xC3\x89 already exists in another letter case, which this file "
            "system does not tell apart.")
      << "given by an earlier entry, in another case";
}

// Sets and clears flags of `path` as chattr does; 0 or the errno.
int changeFlags(const std::string& path, int add, int remove) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int e = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    e = errno;
  } else {
    flags = (flags | add) & ~remove;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) e = errno;
  }
  ::close(fd);
  return e;
}

// The immutable and append-only flags a test sets (chattr +i, chattr +a), taken off again
// however the test ends, so that its directory can be removed.
class Flags {
 public:
  Flags() = default;
  Flags(const Flags&) = delete;
  Flags& operator=(const Flags&) = delete;
  ~Flags() {
    for (auto it = set_.rbegin(); it != set_.rend(); ++it)
      changeFlags(*it, 0, FS_IMMUTABLE_FL | FS_APPEND_FL);
  }
  int set(const std::string& path, int flag) {
    int e = changeFlags(path, flag, 0);
    if (e == 0) set_.push_back(path);
    return e;
  }

 private:
  std::vector<std::string> set_;
};

// Batches on ext4 (the temporary directory) whose files or directory may not be changed:
// the marks foreseen against what the OK command then gets.
struct MarksOnDiskRow {
  const char* name;
  Lines entries;
  Lines immutable;
  Lines appendOnly;
  int dirFlag;  // 0, FS_IMMUTABLE_FL or FS_APPEND_FL
  Lines lines;
  std::vector<Outcome> foreseen;
  bool asNobody = false;
  bool sticky = false;
  bool dirOfNobody = false;
  Lines ofNobody;  // every other entry is root's
  BatchKind kind = BatchKind::kOrdinary;
};

void PrintTo(const MarksOnDiskRow& row, std::ostream* os) { *os << row.name; }

class MarksOnDisk : public ::testing::TestWithParam<MarksOnDiskRow> {
 protected:
  TempDir home;
  Flags flags;  // goes before the directory
};

TEST_P(MarksOnDisk, ForeseenAsTheRenamesGetThem) {
  const MarksOnDiskRow& row = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "setting chattr flags and owners needs root";
  const std::string batchDir = home / "batch";
  ASSERT_EQ(::mkdir(batchDir.c_str(), 0755), 0);
  makeEntries(batchDir, row.entries);
  writeFile(home / "renlist", crlf(row.lines));
  for (const std::string& name : row.ofNobody) {
    ASSERT_EQ(::lchown((batchDir + "/" + name).c_str(), kNobody, kNobody), 0) << name;
  }
  if (row.asNobody) {
    ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((home / "renlist").c_str(), kNobody, kNobody), 0);
  }
  if (row.dirOfNobody) ASSERT_EQ(::chown(batchDir.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(batchDir.c_str(), row.sticky ? 01777 : 0755), 0);
  auto mark = [&](const std::string& path, int flag) {
    const int e = flags.set(path, flag);
    if (e == EOPNOTSUPP || e == ENOTTY || e == EINVAL) {
      GTEST_SKIP() << "the file system of " << home.path()
                   << " keeps no immutable or append-only flag: " << std::strerror(e);
    }
    ASSERT_EQ(e, 0) << path << ": " << std::strerror(e);
  };
  for (const std::string& name : row.immutable) mark(batchDir + "/" + name, FS_IMMUTABLE_FL);
  for (const std::string& name : row.appendOnly) mark(batchDir + "/" + name, FS_APPEND_FL);
  if (row.dirFlag != 0) mark(batchDir, row.dirFlag);
  if (IsSkipped() || HasFatalFailure()) return;

  BatchRun run = row.asNobody
                     ? runUnprivileged([&] { return foreseeThenOk(batchDir, row.lines, row.kind); })
                     : foreseeThenOk(batchDir, row.lines, row.kind);
  EXPECT_EQ(run.foreseen, row.foreseen);
  expectForeseenAsHappened(row.lines, run, readFile(home / "unnameable"), row.kind);
}

const MarksOnDiskRow kMarksOnDiskRows[] = {
    // As listed, "i > x" finds x still there.
    {"immutable and append-only files",
     {"i", "a", "x"},
     {"i"},
     {"a"},
     0,
     {"i > x", "a > b", "x > y", "i > i", "a > c"},
     {fails(EEXIST), kImmutable, {}, {}, kImmutable}},
    // Undone, "x > y" goes first, as "i > x" takes its old name; "i > i" right before
    // "i > x".
    {"immutable and append-only files, undone",
     {"i", "a", "x"},
     {"i"},
     {"a"},
     0,
     {"i > x", "a > b", "x > y", "i > i", "a > c"},
     {kImmutable, kImmutable, {}, {}, kImmutable},
     false,
     false,
     false,
     {},
     BatchKind::kUndo},
    {"a taken name before the file's marks", {"i", "t"}, {"i"}, {}, 0, {"i > t"}, {fails(EEXIST)}},
    {"chain through an immutable file",
     {"1", "2", "3"},
     {"2"},
     {},
     0,
     {"1 > 2", "2 > 3", "3 > 4"},
     {fails(EEXIST), fails(EEXIST), {}}},
    {"chain through an immutable file, undone",
     {"1", "2", "3"},
     {"2"},
     {},
     0,
     {"1 > 2", "2 > 3", "3 > 4"},
     {fails(EEXIST), kImmutable, {}},
     false,
     false,
     false,
     {},
     BatchKind::kUndo},
    {"immutable directory of its own", {"sub/"}, {"sub"}, {}, 0, {"sub > sub2"}, {kImmutable}},
    {"immutable directory",
     {"a", "b"},
     {},
     {},
     FS_IMMUTABLE_FL,
     {"a > c", "a > b", "gone > d", "b > b"},
     {kImmutable, fails(EEXIST), fails(ENOENT), {}}},
    {"append-only directory",
     {"a", "b"},
     {},
     {},
     FS_APPEND_FL,
     {"a > c", "a > b", "gone > d", "b > b"},
     {kImmutable, fails(EEXIST), fails(ENOENT), {}}},
    {"someone else's files in a sticky directory",
     {"mine", "theirs", "taken", "sub/"},
     {},
     {},
     0,
     {"theirs > t2", "mine > m2", "theirs > taken", "gone > g", "theirs > theirs", "sub > s2"},
     {kSticky, {}, fails(EEXIST), fails(ENOENT), {}, kSticky},
     true,
     true,
     false,
     {"mine"}},
    {"sticky before the file's own marks",
     {"mine", "theirs"},
     {"theirs"},
     {},
     0,
     {"theirs > t2"},
     {kSticky},
     true,
     true,
     false,
     {"mine"}},
    {"a sticky directory of one's own",
     {"mine", "theirs"},
     {},
     {},
     0,
     {"theirs > t2", "mine > m2"},
     {{}, {}},
     true,
     true,
     true,
     {"mine"}},
    {"a sticky directory of someone else's, as root",
     {"theirs"},
     {},
     {},
     0,
     {"theirs > t2"},
     {{}},
     false,
     true,
     true,
     {"theirs"}},
};

std::string marksRowName(const ::testing::TestParamInfo<MarksOnDiskRow>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Ext4, MarksOnDisk, ::testing::ValuesIn(kMarksOnDiskRows), marksRowName);

// The marks of a large batch, read by several threads over slices of its lines: every
// marked file is found once, and no other.
TEST_F(Snapshot, MarksOfALargeBatchEachFoundOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting chattr flags needs root";
  const std::string dir = home / "batch";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  Flags flags;
  Lines lines, locked;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "f" + std::to_string(i);
    writeFile(dir + "/" + name, "");
    lines.push_back(name + " > g" + std::to_string(i));
    // All but a few are marked, so that a slice that loses or doubles a name at its ends is
    // seen.
    if (i % 1000 != 500) {
      const int e = flags.set(dir + "/" + name, i % 2 ? FS_IMMUTABLE_FL : FS_APPEND_FL);
      if (e == EOPNOTSUPP || e == ENOTTY)
        GTEST_SKIP() << "no chattr flags here: " << std::strerror(e);
      ASSERT_EQ(e, 0) << std::strerror(e);
      locked.push_back(name);
    }
  }
  lines.push_back("gone > h");
  lines.push_back("f1 > f1");
  const DirSnapshot snap = takeSnapshot(dir, lines);
  EXPECT_EQ(sorted(snap.lockedNames), sorted(locked));
  EXPECT_FALSE(snap.dirLocked);
  EXPECT_FALSE(snap.ownFilesOnly);
  EXPECT_TRUE(snap.othersFiles.empty());
  const std::vector<Outcome> outcomes = foresee(lines, snap);
  std::size_t refused = 0;
  for (const Outcome& f : outcomes) refused += f == kImmutable;
  EXPECT_EQ(refused, locked.size());
}

// Whose files are looked at only where the directory is sticky and someone else's; run as
// nobody among files of root's and of nobody's.
TEST_F(Snapshot, OwnersReadWhereOnlyOnesOwnFilesMayBeRenamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two owners need root";
  ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
  Lines lines, theirs;
  for (const char* name : {"sticky", "plain", "own"}) {
    const std::string dir = home / name;
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    for (int i = 0; i < 6000; ++i) {
      const std::string file = dir + "/f" + std::to_string(i);
      writeFile(file, "");
      if (i % 7 != 0) ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(dir.c_str(), std::string(name) == "plain" ? 0777 : 01777), 0);
  }
  ASSERT_EQ(::chown((home / "own").c_str(), kNobody, kNobody), 0);
  for (int i = 0; i < 6000; ++i) {
    lines.push_back("f" + std::to_string(i) + " > g" + std::to_string(i));
    if (i % 7 == 0) theirs.push_back("f" + std::to_string(i));
  }
  auto othersIn = [&](const char* name) {
    return asNobody([&] {
      const DirSnapshot snap = takeSnapshot(home / name, lines);
      std::string said = snap.ownFilesOnly ? "own files only:" : "all files:";
      for (const std::string& file : sorted(snap.othersFiles)) said += " " + file;
      return said;
    });
  };
  std::string expected = "own files only:";
  for (const std::string& file : sorted(theirs)) expected += " " + file;
  EXPECT_EQ(othersIn("sticky"), expected);
  EXPECT_EQ(othersIn("plain"), "all files:");
  EXPECT_EQ(othersIn("own"), "all files:");
}

TEST_F(Snapshot, Ext4CountsBytesAndKeepsNoMarks) {
  const std::string dir = home / "batch";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  makeEntries(dir, {"a"});
  const DirSnapshot snap = takeSnapshot(dir, Lines{"a > b"});
  EXPECT_EQ(snap.utf16Max, 0);
  EXPECT_EQ(snap.nameMax, 255);
  EXPECT_FALSE(snap.asciiNamesOnly);
  EXPECT_FALSE(snap.dirLocked);
  EXPECT_FALSE(snap.ownFilesOnly);
  EXPECT_TRUE(snap.lockedNames.empty());
}

// A case-folding ext4 folder (chattr +F) compares names by Unicode case folding; made only
// where the kernel and the file system of the temporary directory allow it.
TEST_F(Snapshot, CaseFoldingFolderForeseenAsTheRenamesGetIt) {
  const std::string dir = home / "batch";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  if (int e = changeFlags(dir, FS_CASEFOLD_FL, 0); e != 0) {
    GTEST_SKIP() << "no case-folding folder can be made in " << home.path()
                 << " (the kernel or the file system lacks case folding): " << std::strerror(e);
  }
  const std::string eAcute = "\xC3\xA9", eAcuteUpper = "\xC3\x89";
  makeEntries(dir, {eAcute + ".jpg", "a.jpg", "x", "y"});
  const Lines lines = {"x > " + eAcuteUpper + ".JPG", "y > A.JPG", "a.jpg > A.jpg"};
  const DirSnapshot snap = takeSnapshot(dir, lines);
  EXPECT_TRUE(snap.ignoresCase);
  EXPECT_EQ(snap.caseFold, DirSnapshot::CaseFold::kUnicode);
  BatchRun run = foreseeThenOk(dir, lines);
  EXPECT_EQ(run.foreseen, (std::vector<Outcome>{kTakenInOtherCase, fails(EEXIST), {}}));
  expectForeseenAsHappened(lines, run, readFile(home / "unnameable"), BatchKind::kOrdinary,
                           snap.nameCase());
}

}  // namespace
}  // namespace quorbix::test
