// SPDX-License-Identifier: GPL-3.0-or-later
// The failure window's procedures: Save list, OK (which deletes "unnameable") and ReadMe.
#pragma once

#include <string>
#include <vector>

#include "forms/context.h"
#include "views.h"

namespace quorbix {

class UnnameForm {
 public:
  // Made by the window it belongs to, with that window as its view.
  UnnameForm(Context& context, UnnameView& view) : context_(context), view_(view) {}
  UnnameForm(const UnnameForm&) = delete;
  UnnameForm& operator=(const UnnameForm&) = delete;
  UnnameView& view() { return view_; }

  // Adds items below those List1 already shows, each with the reason it failed where known
  // (`reasons` as many as `items`, or none).
  void addItems(const std::vector<std::string>& items,
                const std::vector<std::string>& reasons = {});

  void cmdSave_Click();
  void cmdOk_Click();
  void cmdHelp_Click();
  void closed();  // the close box: "unnameable" stays

 private:
  Context& context_;
  UnnameView& view_;
};

}  // namespace quorbix
