// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes; they are shown as UTF-8 while the bytes themselves travel beside the
// shown text. Captions and messages show invalid bytes as replacement characters; the lists,
// where names must be told apart, show them as escapes (quorbix::shownName).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorbix::ui {

QString toQt(std::string_view bytes);
std::string fromQt(const QString& text);
// A prompt's "\r" line breaks as Qt shows them.
QString promptText(std::string_view prompt);

// A file or directory name as a list shows it: quorbix::shownName().
QString nameText(std::string_view name);

// A list entry "old > new", after `prefix` (such as "Rename ") where it begins with it.
struct EntryText {
  // What the list draws. Where neither name holds a right-to-left letter, each name as
  // nameText() shows it between the prefix and " > ". Where one does, each name is also set
  // apart in first-strong isolates (U+2068 ... U+2069): the bidirectional algorithm would
  // otherwise order the whole line at once, moving the old and the new name to each other's
  // side and the prefix into the middle, while isolated each name reads in its own direction
  // and the prefix, the old name, ">" and the new name follow from left to right.
  QString shown;
  // The same without the isolates, for screen readers; empty where it equals `shown`.
  QString plain;
};
EntryText entryText(std::string_view entry, std::string_view prefix = {});

}  // namespace quorbix::ui
