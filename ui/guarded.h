// SPDX-License-Identifier: GPL-3.0-or-later
// The one boundary between Qt's event loop and the core.
#pragma once

#include <functional>
#include <string_view>

class QWidget;

namespace quorbix::ui {

// Runs a core procedure from an event handler; nothing it throws reaches Qt's event loop. A
// failure of a file operation is shown in a message box naming the operation, the file and
// the system's reason; anything else as an unexpected failure. `doing` says in the user's
// words what the program was doing (a text of texts_windows.h, such as "Renaming the files"),
// never a handler's name. Either way the program then ends at once without unloading, so the
// working files (the undo journal among them) stay.
void guarded(QWidget* parent, std::string_view doing, const std::function<void()>& procedure);

}  // namespace quorbix::ui
