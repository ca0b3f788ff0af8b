#include "fakes.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dirlist.h"

namespace quorbix::test {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/quorbix-test-XXXXXX";
  std::vector<char> buf(base.begin(), base.end());
  // mkdtemp overwrites the X's in place, so it needs a writable buffer ending in a null byte.
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
  // Saved before the switch, because the destructor returns here before it deletes the directory.
  previousCwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previousCwd_, ec);
  // Permission bits set by a test must not stop the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

// Binary mode keeps CR LF intact for exact comparisons. A file that cannot be opened reads as an
// empty string, so use fileExists to tell the two apart.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool fileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = ::opendir(path.c_str());
  // A directory that cannot be opened looks the same as an empty one.
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  // readdir promises no order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

void FakeShownames::setCaption(ShownamesLabel label, const std::string& caption) {
  captions[label] = caption;
  if (log != nullptr) {
    // Indexed by the label's numeric value, so the order here must match the enum's.
    static const char* names[] = {"Label1", "Label3", "Label5"};
    log->push_back(std::string("caption ") + names[static_cast<int>(label)] + " " + caption);
  }
}

void FakeShownames::sortEntries() { sortNoCase(entries); }

void FakeWindows::setDirPath(const std::string& path) {
  dir = path;
  log.push_back("setDirPath " + path);
}

void FakeWindows::refreshFiles() { log.push_back("refreshFiles"); }

std::string FakeWindows::fieldText(MainField field) {
  switch (field) {
    case MainField::txtName:
      return txtName;
    case MainField::txtExt:
      return txtExt;
    case MainField::Combo1:
      return combo;
  }
  return {};
}

void FakeWindows::selecttext(MainField texttoselect) {
  log.push_back(texttoselect == MainField::txtName ? "selecttext txtName" : "selecttext txtExt");
}

void FakeWindows::setUndoButtonsVisible(bool visible) {
  undoButtonsVisible = visible;
  log.push_back(visible ? "showUndoButtons" : "hideUndoButtons");
}

ShownamesView& FakeWindows::createShownames(ShownamesForm&) {
  log.push_back("createShownames");
  // Each window is a separate heap object held until FakeWindows is destroyed, so earlier
  // references survive both growth of the vector and destroyShownames.
  shownamesWindows_.push_back(std::make_unique<FakeShownames>());
  shownames = shownamesWindows_.back().get();
  shownames->log = &log;
  shownamesShown = false;
  return *shownames;
}

void FakeWindows::showShownames() {
  log.push_back("showShownames");
  shownamesShown = true;
}

void FakeWindows::destroyShownames() {
  log.push_back("destroyShownames");
  shownames = nullptr;  // the fake itself stays alive, as a deleteLater()'d widget does
  shownamesShown = false;
}

UnnameView& FakeWindows::createUnname(UnnameForm&) {
  log.push_back("createUnname");
  unnameWindows_.push_back(std::make_unique<FakeUnname>());
  unname = unnameWindows_.back().get();
  unnameShown = false;
  return *unname;
}

void FakeWindows::showUnname() {
  log.push_back("showUnname");
  unnameShown = true;
}

void FakeWindows::destroyUnname() {
  log.push_back("destroyUnname");
  unname = nullptr;
  unnameShown = false;
}

int FakeWindows::messageBox(const std::string& prompt, const std::string& title, Buttons buttons) {
  log.push_back("message " + title);
  boxes.push_back({prompt, title, buttons});
  // An Ok box returns before the queue is touched. With one queued No, an Ok box leaves it there,
  // the next question takes it, and the one after gets kYes.
  if (buttons == Buttons::Ok) return kOk;
  if (yesNoAnswers.empty()) return kYes;
  int answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}

std::string FakeWindows::fileDialog(DialogKind kind) {
  log.push_back(kind == DialogKind::Save ? "dialog Save" : "dialog Open");
  dialogs.push_back(kind);
  if (dialogAnswers.empty()) return {};
  std::string answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  return answer;
}

bool FakeWindows::startDetached(const std::vector<std::string>& argv) {
  // Recorded before the result is known, so failed starts are counted too.
  started.push_back(argv);
  return startSucceeds;
}

void FakeWindows::showFiles(const std::vector<std::string>& names,
                            const std::vector<std::string>& picked) {
  files = names;
  selected.assign(names.size(), false);
  // Matching is by name: names a, b, c with c picked gives false, false, true. A picked name that
  // is not listed is ignored.
  for (std::size_t i = 0; i < names.size(); ++i) {
    selected[i] = std::find(picked.begin(), picked.end(), names[i]) != picked.end();
  }
}

CoreFixture::CoreFixture() {
  windows.dir = home.path();
  core.Form_Load();
  // Drops only the log lines written during loading; the other records, such as boxes, are not
  // reset.
  windows.log.clear();
}

}  // namespace quorbix::test
