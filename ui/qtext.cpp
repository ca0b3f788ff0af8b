// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtext.h"

#include <optional>

#include "rules/names.h"
#include "rules/texts.h"

namespace quorbix::ui {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

// Whether `text` holds a character that makes the bidirectional algorithm order a line
// otherwise than from left to right: a right-to-left letter, an Arabic digit (the blanks and
// ">" between two of them take their direction), or a mark that starts a right-to-left run.
bool turnsRightToLeft(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t cp = text[i].unicode();
    // Hebrew, the first right-to-left script, begins here; nothing before it turns a line.
    if (cp < 0x0590) continue;
    if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    switch (QChar::direction(cp)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
        return true;
      default:
        break;
    }
  }
  return false;
}

// `name` in first-strong isolates. An isolate the name opens and never closes would take
// the closing U+2069 for its own, and the rest of the line would be drawn as part of the
// name: it is closed first. (A name's embeddings and overrides end with its isolate anyway,
// and a U+2069 of its own that closes nothing lets only the rest of that name out.)
QString isolated(const QString& name) {
  qsizetype open = 0;
  for (const QChar c : name) {
    switch (c.direction()) {
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
        ++open;
        break;
      case QChar::DirPDI:
        if (open > 0) --open;
        break;
      default:
        break;
    }
  }
  return kFirstStrongIsolate + name + QString(1 + open, kPopDirectionalIsolate);
}

}  // namespace

QString toQt(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

QString promptText(std::string_view prompt) {
  QString shown = toQt(prompt);
  shown.replace(QChar('\r'), QChar('\n'));
  return shown;
}

QString nameText(std::string_view name) {
  return quorbix::shownAsIs(name) ? toQt(name) : toQt(quorbix::shownName(name));
}

EntryText entryText(std::string_view entry, std::string_view prefix) {
  // Most entries are shown as they are: names that are UTF-8, left to right. The prefix and
  // " > " are plain ASCII with a blank at their edges, so the whole entry is shown as is
  // exactly when both names are.
  if (quorbix::shownAsIs(entry)) {
    QString shown = toQt(entry);
    if (!turnsRightToLeft(shown)) return {shown, {}};
  }

  std::string_view rest = entry;
  QString head;
  if (!prefix.empty() && rest.starts_with(prefix)) {
    head = toQt(prefix);
    rest.remove_prefix(prefix.size());
  }
  // Split where the batch splits it, so the names shown are the names renamed; a line
  // without " > " is one name.
  const std::optional<quorbix::NamePair> pair = quorbix::splitline(rest);
  const QString oldName = nameText(pair ? pair->oldName : rest);
  const QString newName = pair ? nameText(pair->newName) : QString();
  const QString separator = pair ? toQt(quorbix::text::kSeparator) : QString();

  EntryText text;
  text.plain = head + oldName + separator + newName;
  if (!turnsRightToLeft(text.plain)) {
    text.shown = std::move(text.plain);
    text.plain.clear();
    return text;
  }
  text.shown = head + isolated(oldName) + separator;
  if (pair) text.shown += isolated(newName);
  return text;
}

}  // namespace quorbix::ui
