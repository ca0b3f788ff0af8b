// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batchprogress.h"

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix {

// Puts the window's progress line together from the plain values passed in, with no check of
// handled against planned; stopping changes only the ending.
std::string progressText(long handled, long planned, bool stopping) {
  return joined({std::to_string(handled), text::kProgressOf, std::to_string(planned),
                 stopping ? text::kProgressStopping : text::kProgressRunning});
}

}  // namespace quorbix
