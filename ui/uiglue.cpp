#include "uiglue.h"

#include <QMessageBox>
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

std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

QString promptText(const std::string& prompt) {
  QString shown = toQt(prompt);
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

void setFatalHandler(std::function<void(int)> handler) { fatalHandler() = std::move(handler); }

void guarded(QWidget* parent, const std::function<void()>& procedure) {
  try {
    procedure();
  } catch (const FileError& e) {
    QMessageBox::critical(parent, toQt(std::string(text::kTitleProgram)),
                          QStringLiteral("%1 failed.\nFile: %2\nReason: %3")
                              .arg(toQt(e.operation()), toQt(e.path()), toQt(e.reason())));
    fatalHandler()(1);
  }
}

}  // namespace quorbix::ui
