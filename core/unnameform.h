// The failure window's procedures: Save list, OK (which deletes "unnameable") and ReadMe.
#pragma once

#include <string>
#include <vector>

#include "views.h"

namespace quorbix {

class MainForm;

class UnnameForm {
 public:
  explicit UnnameForm(MainForm& main);
  void attach(UnnameView& view) { view_ = &view; }
  UnnameView& view() { return *view_; }

  // Adds items below those List1 already shows.
  void addItems(const std::vector<std::string>& items);
  const std::vector<std::string>& items() const { return items_; }

  void cmdSave_Click();
  void cmdOk_Click();
  void cmdHelp_Click();
  void closed();  // the close box: "unnameable" stays

 private:
  MainForm& main_;
  UnnameView* view_ = nullptr;
  std::vector<std::string> items_;
};

}  // namespace quorbix
