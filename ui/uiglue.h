// Glue shared by the three windows: byte strings to Qt texts and back, twips to pixels, and
// the handling of a failure the core does not trap.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>
#include <functional>
#include <string>

class QListWidgetItem;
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

// Gives a list entry a tooltip and an accessible description of `why` (plain words).
void describe(QListWidgetItem* item, const std::string& why);
// How an entry whose rename would fail is marked: a warning icon in front and a warning
// colour for its text, made once for a whole list.
struct ProblemMark {
  explicit ProblemMark(const QWidget* list);
  QIcon icon;
  QColor colour;
};
// describe(), and marks the entry as one whose rename would fail.
void markProblem(QListWidgetItem* item, const ProblemMark& mark, const std::string& why);

// Runs a core procedure from an event handler; nothing it throws reaches Qt's event loop. A
// failure of a file operation is shown in a message box naming the operation, the file and
// the system's reason; anything else as an unexpected failure of `command`. Either way the
// program then ends at once without unloading, so the working files (the undo journal among
// them) stay.
void guarded(QWidget* parent, const char* command, const std::function<void()>& procedure);

// Tests replace how the program ends after such a failure.
void setFatalHandler(std::function<void(int)> handler);

}  // namespace quorbix::ui
