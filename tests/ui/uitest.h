// Small helpers shared by the window tests.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorbix::uitest {

// A control of a window, found by its design name.
template <typename T>
T* child(QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

// The texts a list shows, in the order shown.
inline QStringList listTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
  return texts;
}

// Windows the core unloaded are deleted later; this finishes that before a test looks.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace quorbix::uitest
