/*
 * Turns byte strings into Qt texts and back, builds buttons, marks list entries and ends the
 * program when a procedure throws. An event handler hands its work to guarded(), which words a
 * message from what was caught, shows it and then calls the fatal handler. That handler is state
 * kept for the whole program, and setFatalHandler() replaces it. For a list with problems, one
 * ProblemMark takes its icon and colour from the list's style and palette, and markProblem() puts
 * them on an entry together with the reason.
 */
#include "uiglue.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QStyle>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>

#include "fileerror.h"
#include "texts.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerIcons() { Q_INIT_RESOURCE(quorbix); }

namespace quorbix::ui {

void initIcons() { registerIcons(); }

namespace {
std::function<void(int)>& fatalHandler() {
  // _Exit() runs no destructors and no atexit handlers, so nothing gets to clean up files on the
  // way out.
  static std::function<void(int)> handler = [](int code) { std::_Exit(code); };
  return handler;
}
}  // namespace

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& where, const QString& tip) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(where);
  button->setToolTip(tip);
  return button;
}

QString toQt(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Does not undo toQt() for invalid UTF-8: those bytes have already become replacement characters.
std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

QString promptText(const std::string& prompt) {
  QString shown = toQt(prompt);
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

void describe(QListWidgetItem* item, const std::string& why) {
  const QString text = toQt(why);
  item->setToolTip(text);
  item->setData(Qt::AccessibleDescriptionRole, text);
}

ProblemMark::ProblemMark(const QWidget* list)
    : icon(list->style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      // Qt's palette has no warning role of its own: a red that reads on the list's
      // background, light or dark.
      colour(list->palette().color(QPalette::Base).lightness() < 128 ? QColor(255, 120, 110)
                                                                      : QColor(176, 0, 0)) {}

void markProblem(QListWidgetItem* item, const ProblemMark& mark, const std::string& why) {
  describe(item, why);
  item->setIcon(mark.icon);
  item->setForeground(mark.colour);
}

void setFatalHandler(std::function<void(int)> handler) { fatalHandler() = std::move(handler); }

void guarded(QWidget* parent, const char* command, const std::function<void()>& procedure) {
  QString message;
  try {
    procedure();
    return;
  } catch (const FileError& e) {
    // One arg() call fills all three places at once, so a path that itself contains "%3" is shown
    // as it is.
    message = QStringLiteral("%1 failed.\nFile: %2\nReason: %3")
                  .arg(toQt(e.operation()), toQt(e.path()), toQt(e.reason()));
  } catch (const std::exception& e) {
    message = QStringLiteral("%1 failed unexpectedly.\nReason: %2")
                  .arg(QString::fromLatin1(command), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    message = QStringLiteral("%1 failed unexpectedly.").arg(QString::fromLatin1(command));
  }
  QMessageBox::critical(parent, toQt(std::string(text::kTitleProgram)), message);
  // Reached only after the message box is dismissed. A replaced handler may return, and guarded()
  // then returns to its caller as after a success.
  fatalHandler()(1);
}

}  // namespace quorbix::ui
