// SPDX-License-Identifier: GPL-3.0-or-later
// A batch while it runs: how far it has come and whether the user asked it to stop, shared by
// the batch and the confirmation window that shows it; and the window's part in running it.
// On a drive where each rename takes long (a network share, a phone, a slow card reader), a
// batch runs for minutes: the window stays alive meanwhile, shows this progress and takes
// the request to stop.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace quorbix {

struct BatchProgress {
  explicit BatchProgress(long entries) : planned(entries) {}
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // The entries of the plan.
  const long planned;
  // The entries the batch has gone through so far, renamed or failed. The batch stores it
  // once per entry and does nothing else for it, so a batch on a local disk runs as fast as
  // without a window to show it.
  std::atomic<long> handled{0};
  // The user asked the batch to stop: it stops after the rename in progress, before the
  // next entry.
  std::atomic<bool> stopAsked{false};
};
static_assert(std::atomic<long>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Runs a batch for the confirmation window's OK.
class BatchRunner {
 public:
  virtual ~BatchRunner() = default;
  // Runs `job`, which throws nothing, and returns once it has ended. The job updates
  // `progress` as it goes; meanwhile the runner may show it and ask the batch to stop through
  // it.
  virtual void run(const std::function<void()>& job, BatchProgress& progress) = 0;
};

// "40 of 400 done. Escape stops.", or, once the stop is asked, "40 of 400 done. Stopping...".
std::string progressText(long handled, long planned, bool stopping);

}  // namespace quorbix
