// SPDX-License-Identifier: GPL-3.0-or-later
// The cases of the check for texts spelled out in window code (literals.pl --expect): every
// line marked "seen" holds a literal a user could see, and no other line does. Never built.
#include <QLabel>

#include "rules/texts.h"

#define FALLBACK_VERSION "unknown"  // seen

void build(QWidget* w, QLabel* l, QComboBox* c) {
  w->setWindowTitle(QStringLiteral("SHOW NAMES"));          // seen
  w->setToolTip(QString::fromLatin1("Select path here."));  // seen
  w->setToolTip(tr("Are you sure ?"));                      // seen
  l->setText("These could not be renamed:");                // seen
  l->setText(u8"é");                                        // seen
  l->setText("\x41");                                       // seen
  l->setText(R"(" a raw caption  // seen
over two lines)");
  c->addItems({"0", "1"});  // seen
  QStringLiteral(
      "Renames many files of one directory in one go, "  // seen
      "with a preview of every rename and undo.");
  message = kProgram + ": " + given + ": the current directory cannot be read: ";  // seen
  const QString usage = QStringLiteral("Usage: ") + name;                          // seen
  std::fprintf(stderr, "quorbix: %s\n", what);                                     // seen
  if (count < limit) label->setText(QStringLiteral("Selected"));                   // seen
  helper(w, "Opening the help", [] { open(); });                                   // seen

  // Names for the system and the windows, and texts without a letter.
  w->setObjectName(QStringLiteral("messageBox"));
  auto* box = w->findChild<QMessageBox*>(QStringLiteral("messageBox"));
  makeButton(this, "cmdOk", text::kOk, where, text::kOkTip);
  place(Dir1, "Dir1", twips.rect(120, 480, 1815, 1890), tip);
  w->setObjectName(QString::fromLatin1(name));
  button(cmdundoprev, "cmdundoprev");
  findChild<QLabel*>("lblSample");
  findChild<QDialog*>("frmShownames");
  w->setWindowIcon(QIcon(QStringLiteral(":/icons/quorbix.png")));
  w->setProperty("quorbixRole", 1);
  QApplication::setStyle(QStringLiteral("Fusion"));
  const char* home = std::getenv("XDG_STATE_HOME");
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  if (platform == "xcb" || platform.starts_with("wayland")) choice = ";xcb";
  char platformOption[] = "-platform";
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quorbix.Quorbix"));
  // A caption in a comment: "Select file(s) here."
  /* and in a block comment: "&Rename", "DUH !" */
  const std::string line = error + "\n";
  const std::string dir = parent == "/" ? "/" + name : parent + "/" + name;
  if (name == "." || name == "..") return;
  const char letter = 'a';
  const int many = 1'000'000;
  Drive1->setCurrentIndex(Drive1->findText(QStringLiteral("/")));
  const QString s = QStringLiteral("\r\n\t");
  if (a->b > c && d < e) f("Files not renamed:");  // seen
}
