// Small helpers shared by the window tests.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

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

// Answers the next modal box of type T (a message box, the file dialog) as soon as it is up.
template <typename T>
void answerNext(const std::function<void(T*)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* box = qobject_cast<T*>(QApplication::activeModalWidget());
    QVERIFY2(box != nullptr, "a modal box is shown");
    answer(box);
  });
}

// Windows the core unloaded are deleted later; this finishes that before a test looks.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace quorbix::uitest
