// Glue shared by the three windows: byte strings to Qt texts and back, twips to pixels, and
// the handling of a failure the core does not trap.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <string>

class QPushButton;
class QWidget;

namespace quorbix::ui {

// 15 twips make one logical pixel.
constexpr int twips(int t) { return t / 15; }
inline QRect twipsRect(int left, int top, int width, int height) {
  return QRect(twips(left), twips(top), twips(width), twips(height));
}

// A button of the secondary windows: its design name, caption, place and tooltip.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& where, const QString& tip);

// The icons live in the static ui library, whose resources are registered only on request.
void initIcons();

// File names are bytes; they are shown as UTF-8 (invalid bytes as replacement characters)
// while the bytes themselves travel beside the shown text.
QString toQt(const std::string& bytes);
std::string fromQt(const QString& text);
// A prompt's "\r" line breaks as Qt shows them.
QString promptText(const std::string& prompt);

// Runs a core procedure from an event handler. A failure the core does not trap is shown in
// a message box naming the operation, the file and the system's reason, and the program then
// ends at once without unloading, so the working files (the undo journal among them) stay.
void guarded(QWidget* parent, const std::function<void()>& procedure);

// Tests replace how the program ends after such a failure.
void setFatalHandler(std::function<void(int)> handler);

}  // namespace quorbix::ui
