// SPDX-License-Identifier: GPL-3.0-or-later
// A batch run beside the windows. One that ends within half a second (any batch on a local
// disk) runs exactly as it always did: the windows take no event meanwhile. A longer one (on
// a network share, a phone, a slow card reader) goes on in a thread of its own while the
// windows keep answering the desktop: they repaint, answer the window manager and the
// accessibility bus, and show how far the batch has come. No control of any window acts
// meanwhile, except Escape and the close box of the confirmation window, which stop the batch
// after the rename in progress.
#pragma once

#include <functional>

class QWidget;

namespace quorbix {
struct BatchProgress;
}

namespace quorbix::ui {

// Runs `job` (which throws nothing) to its end. `window` is the confirmation window; `show`
// puts the progress on screen, first when the batch has run for half a second, then every
// tenth of a second until it ends. When no thread can be had, the job runs here, in turn.
void runBeside(QWidget* window, const std::function<void()>& job, quorbix::BatchProgress& progress,
               const std::function<void()>& show);

}  // namespace quorbix::ui
