// What the core needs of the three windows. The Qt windows implement these; tests use a
// recording fake. No toolkit type crosses this line: texts are byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorbix {

// Answers of a message box.
inline constexpr int kOk = 1;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;

enum class Buttons { Ok, YesNo };
enum class MainField { txtName, txtExt, Combo1 };
enum class ShownamesLabel { Label1, Label3, Label5 };
enum class DialogKind { Save, Open };

class MainView {
 public:
  virtual ~MainView() = default;
  virtual std::string dirPath() = 0;
  // Moves the directory list; the file list follows it.
  virtual void setDirPath(const std::string& path) = 0;
  virtual int fileCount() = 0;
  virtual bool fileSelected(int i) = 0;
  // The file name of entry i, byte for byte as read from the directory.
  virtual std::string fileName(int i) = 0;
  virtual void refreshFiles() = 0;
  virtual std::string fieldText(MainField field) = 0;
  virtual void setComboText(const std::string& text) = 0;
  virtual void setSampleCaption(const std::string& caption) = 0;
  // Makes a text box visible and enabled, focuses it and selects its whole text.
  virtual void selecttext(MainField texttoselect) = 0;
  virtual void setUndoButtonsVisible(bool visible) = 0;
};

class ShownamesView {
 public:
  virtual ~ShownamesView() = default;
  virtual void setCaption(ShownamesLabel label, const std::string& caption) = 0;
  // List1 is a sorted list that keeps its entries' bytes beside what it shows. Entries are
  // added one by one and sorted once (sortNoCase) when all are in, before they are shown.
  virtual void clearEntries() = 0;
  virtual void addEntry(std::string_view entry) = 0;
  virtual void sortEntries() = 0;
  virtual int entryCount() = 0;
  // The bytes of entry i, from 0, in the order shown.
  virtual std::string entryText(int i) = 0;
  // Positions of the selected entries, from 0, in the order shown.
  virtual std::vector<int> selectedRows() = 0;
};

class UnnameView {
 public:
  virtual ~UnnameView() = default;
  virtual void addItems(const std::vector<std::string>& items) = 0;
};

class ShownamesForm;
class UnnameForm;

// Creating, showing and closing the secondary windows, and the modal services. The core
// decides when a window is loaded and runs its load itself.
class Windows {
 public:
  virtual ~Windows() = default;
  virtual MainView& mainView() = 0;

  virtual ShownamesView& createShownames(ShownamesForm& form) = 0;
  virtual void showShownames() = 0;
  virtual void destroyShownames() = 0;

  virtual UnnameView& createUnname(UnnameForm& form) = 0;
  virtual void showUnname() = 0;
  virtual void destroyUnname() = 0;

  // A modal message box; "\r" in the prompt is a line break. Returns kOk, kYes or kNo.
  virtual int messageBox(const std::string& prompt, const std::string& title, Buttons buttons) = 0;
  // The shared file dialog cdgSave: the chosen full path, empty when cancelled.
  virtual std::string fileDialog(DialogKind kind) = 0;
  // Starts a program without waiting for it; false when it could not be started.
  virtual bool startDetached(const std::vector<std::string>& argv) = 0;
};

}  // namespace quorbix
