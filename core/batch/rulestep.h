// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule step of a batch, walked both by the foresight (against a snapshot of the
// directory) and by the rename execution (against the directory itself): the order the
// entries go in, the program's own checks before the system is asked, and what the system's
// answer comes to. Foresight and execution differ only in who answers for the system.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batchplan.h"
#include "rules/namecase.h"
#include "rules/outcome.h"

namespace quorbix {

class RuleStep {
 public:
  // `lines` must outlive the step, which views them.
  RuleStep(std::span<const std::string> lines, BatchKind kind, NameCase names,
           std::span<const Outcome> foreseen = {});
  explicit RuleStep(const BatchPlan& plan)
      : RuleStep(plan.lines, plan.kind, plan.names, plan.foreseen) {}
  RuleStep(const RuleStep&) = delete;
  RuleStep& operator=(const RuleStep&) = delete;

  // The line indices in the order the batch goes: as listed for an ordinary batch; for an
  // undo, each rename after the one that frees its new name.
  std::span<const std::uint32_t> order() const { return order_; }
  const BatchNames& names() const { return names_; }

  // The program's own checks of entry `i` before any rename is tried: a line that is no
  // pair, a new name a line cannot carry, a file this batch has already renamed, a name that
  // is no plain name or longer than any drive takes. Failure::kNone: the system is asked next.
  Outcome check(std::uint32_t i) const;
  // What the system's answer to entry `i` comes to: `system` is the answer as the caller knows
  // it (an errno's outcome, or a finer one the foresight found). A name taken by an earlier
  // entry of this batch says so.
  Outcome answered(std::uint32_t i, Outcome system) const;
  // The same for an errno the rename itself got.
  Outcome answeredErrno(std::uint32_t i, int err) const;
  // Entry `i` renamed its file.
  void renamed(std::uint32_t i);

 private:
  BatchNames names_;
  std::span<const Outcome> foreseen_;
  std::vector<std::uint32_t> order_;
  // The new names given so far, by their keys, each with the entry that gave it.
  EntryIndex given_;
};

}  // namespace quorbix
