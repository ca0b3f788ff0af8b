// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's side of the two secondary windows. It makes a window with its form (the core's
// procedures for it) and owns the two; SecondaryForms alone decides when a window is made,
// shown and unloaded, and runs the load itself.
#pragma once

namespace quorbix {

class ShownamesForm;
class UnnameForm;
struct ShownamesUses;
struct UnnameUses;

// A secondary window, as SecondaryForms drives it once it is made.
class SecondaryWindow {
 public:
  // Shows the window without making it modal, raised and active.
  virtual void showWindow() = 0;
  // Hides the window and lets it go with its form. The form may still be running the handler
  // that asked for this, so the two are freed only once that handler has returned.
  virtual void unloadWindow() = 0;

 protected:
  ~SecondaryWindow() = default;
};

// A window just made, and its form.
template <class Form>
struct MadeWindow {
  SecondaryWindow& window;
  Form& form;
};

class WindowFactory {
 public:
  virtual ~WindowFactory() = default;
  // Each makes the window, hidden, with its form given `uses`; the two live until unloaded.
  virtual MadeWindow<ShownamesForm> makeShownames(const ShownamesUses& uses) = 0;
  virtual MadeWindow<UnnameForm> makeUnname(const UnnameUses& uses) = 0;
};

}  // namespace quorbix
