// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/stop.h"

#include <atomic>

namespace quorbix {

namespace {
// Lock-free, so a signal handler may set it.
std::atomic<bool> stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void requestStop() noexcept { stop.store(true, std::memory_order_relaxed); }
bool stopRequested() noexcept { return stop.load(std::memory_order_relaxed); }
void clearStopRequest() noexcept { stop.store(false, std::memory_order_relaxed); }

}  // namespace quorbix
