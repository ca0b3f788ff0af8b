// SPDX-License-Identifier: GPL-3.0-or-later
// The modal services the core asks of the desktop: message boxes, the shared file dialog and
// starting another program. No toolkit type crosses this line: texts are byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// The button of a message box the user pressed.
enum class Answer { Ok, Yes, No };

enum class Buttons { Ok, YesNo };
enum class DialogKind { Save, Open };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal message box; "\r" in the prompt is a line break.
  virtual Answer messageBox(std::string_view prompt, std::string_view title, Buttons buttons) = 0;
  // The shared file dialog cdgSave: the chosen full path, empty when cancelled. Its first use
  // opens in `startDir`, the folder the directory list shows; later uses open in the folder it
  // was last left in. Where that folder has gone or its name cannot be shown, the dialog opens
  // in its nearest parent that can be, or in the user's home: never among the working files.
  // `places` are folders offered in its side bar besides the usual ones.
  virtual std::string fileDialog(DialogKind kind, const std::string& startDir,
                                 const std::vector<std::string>& places = {}) = 0;
  // Starts a program without waiting for it; false when it could not be started.
  virtual bool startDetached(const std::vector<std::string>& argv) = 0;
};

}  // namespace quorbix
