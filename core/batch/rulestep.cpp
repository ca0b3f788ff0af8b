// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/rulestep.h"

#include <cerrno>
#include <numeric>

#include "batch/batchorder.h"
#include "rules/undofile.h"

namespace quorbix {

namespace {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

}  // namespace

RuleStep::RuleStep(std::span<const std::string> lines, BatchKind kind, NameCase names,
                   std::span<const Outcome> foreseen)
    : names_(lines, names),
      foreseen_(foreseen.size() == lines.size() ? foreseen : std::span<const Outcome>()),
      given_(names_, EntryIndex::By::kNewName) {
  if (kind == BatchKind::kUndo) {
    order_ = batchOrder(names_);
  } else {
    order_.resize(lines.size());
    std::iota(order_.begin(), order_.end(), 0u);
  }
}

Outcome RuleStep::check(std::uint32_t i) const {
  const auto& pair = names_.pair(i);
  if (!pair) return {Failure::kNotAPair};
  // A new name that its undo line could not carry would split there elsewhere and so undo
  // another file: such an entry (only an edited list or undo file can hold one) fails.
  if (!isLineSafeName(pair->newName)) return {Failure::kNameNotAllowed};
  // A file is renamed once per batch at most: under a name this batch has just given lies
  // the file it renamed, not the one the list meant, and renaming it on would leave an undo
  // journal that cannot bring it back. On a drive that ignores case, B1.txt given means
  // b1.txt is that file too. An entry that keeps its name renames nothing, so it may name a
  // file this batch gave.
  if (pair->oldName != pair->newName) {
    if (auto giver = given_.find(names_.oldKey(i)); giver != EntryIndex::kNone) {
      return {Failure::kRenamedInBatch, 0, static_cast<int>(giver)};
    }
  }
  // Nothing is ever renamed outside the batch directory.
  if (!isPlainName(pair->oldName) || !isPlainName(pair->newName)) {
    return {Failure::kNotPlain, EINVAL};
  }
  // No drive takes a name longer than this, and the undo line written before the rename must
  // read back through Undo Previous even when the program is killed right after writing it.
  if (pair->oldName.size() > kUndoMostNameBytes || pair->newName.size() > kUndoMostNameBytes) {
    return {Failure::kTooLongAnywhere, ENAMETOOLONG};
  }
  return {};
}

Outcome RuleStep::answered(std::uint32_t i, Outcome system) const {
  if (system.err == EEXIST) {
    if (auto giver = given_.find(names_.newKey(i)); giver != EntryIndex::kNone) {
      // Given under a spelling that differs beyond ASCII letter case: the reason says that the
      // file system does not tell the two apart, as the names do not look alike.
      const auto& earlier = names_.pair(giver);
      const bool otherCase = !equalIgnoringAsciiCase(earlier->newName, names_.pair(i)->newName);
      return {otherCase ? Failure::kTakenInOtherCase : Failure::kTakenInBatch, EEXIST,
              static_cast<int>(giver)};
    }
  }
  return system;
}

Outcome RuleStep::answeredErrno(std::uint32_t i, int err) const {
  Outcome system = outcomeOfErrno(err);
  // The foresight looked closer at the same failure: its reason says more than the errno.
  // Whether an earlier entry gave the name is for this batch's own walk to say.
  if (system && !foreseen_.empty() && foreseen_[i].err == err && foreseen_[i].earlierEntry < 0) {
    system = foreseen_[i];
  }
  return answered(i, system);
}

void RuleStep::renamed(std::uint32_t i) {
  const auto& pair = names_.pair(i);
  // A new name equal to the old one renames nothing: the file may still be renamed.
  if (pair->oldName == pair->newName) return;
  given_.set(i);
}

}  // namespace quorbix
