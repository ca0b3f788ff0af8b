// SPDX-License-Identifier: GPL-3.0-or-later
// Making, showing and closing the two secondary windows. The toolkit owns each window, and
// each window owns its form (the core's procedures for it); the core only decides when a
// window is loaded, and runs the load itself.
#pragma once

namespace quorbix {

struct Context;
class ShownamesForm;
class UnnameForm;

class WindowFactory {
 public:
  virtual ~WindowFactory() = default;

  // Makes the window with its form; the form lives until the window is closed again.
  virtual ShownamesForm& createShownames(Context& context) = 0;
  virtual void showShownames() = 0;
  // Closes the window; its form may still be running the handler that asked for this, so
  // the window and its form are freed only once that handler has returned.
  virtual void closeShownames() = 0;

  virtual UnnameForm& createUnname(Context& context) = 0;
  virtual void showUnname() = 0;
  virtual void closeUnname() = 0;
};

}  // namespace quorbix
