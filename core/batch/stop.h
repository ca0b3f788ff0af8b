// SPDX-License-Identifier: GPL-3.0-or-later
// The system's request that the program end (logout, shutdown, Ctrl+C). A running batch
// looks at it before each rename, so it stops after the rename in progress and its undo
// history keeps the word that says it was interrupted.
#pragma once

namespace quorbix {

// Safe to call from a signal handler.
void requestStop() noexcept;
bool stopRequested() noexcept;
// For tests, which ask for a stop and then go on.
void clearStopRequest() noexcept;

}  // namespace quorbix
