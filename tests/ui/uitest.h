// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the window tests: finding controls, answering modal windows, and a
// real main form over recording fakes with the real secondary windows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <string>

#include "fakes.h"
#include "mainform.h"
#include "posixfileops.h"
#include "secondarywindows.h"
#include "testfiles.h"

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

// Answers the modal windows (message boxes and the file dialog) in the order they appear.
// Each one is answered from a single-shot timer started when it shows, so the answer runs
// inside the window's own event loop. A modal window nobody expected fails the test and is
// closed, so the test goes on to its own checks.
class ModalAnswers : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
  };
  using Action = std::function<void(QWidget*)>;

  ModalAnswers() { qApp->installEventFilter(this); }
  ~ModalAnswers() override { qApp->removeEventFilter(this); }

  void then(Action action) { actions_.append(std::move(action)); }
  void press(QMessageBox::StandardButton button) {
    then([button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY2(box != nullptr, "a message box was expected");
      box->button(button)->click();
    });
  }
  void choose(const QString& path) {
    then([path](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY2(dialog != nullptr, "the file dialog was expected");
      dialog->selectFile(path);
      QMetaObject::invokeMethod(dialog, "accept");
    });
  }
  const QList<Seen>& seen() const { return seen_; }
  bool done() const { return actions_.isEmpty(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && (qobject_cast<QMessageBox*>(watched) != nullptr ||
                                          qobject_cast<QFileDialog*>(watched) != nullptr)) {
      QTimer::singleShot(0, this, [this] { answer(); });
    }
    return false;
  }

 private:
  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      seen_.append({box->windowTitle(), box->text()});
    else
      seen_.append({modal->windowTitle(), QString()});
    if (actions_.isEmpty()) {
      modal->close();
      QFAIL(qPrintable("unexpected modal window: " + modal->windowTitle()));
      return;
    }
    actions_.takeFirst()(modal);
  }

  QList<Action> actions_;
  QList<Seen> seen_;
};

// Windows the core unloaded are deleted later; this finishes that before a test looks.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The recording dialogs, except the file dialog: that is the failure window's real one, as
// the main window's is, so a test answers the real QFileDialog.
class WindowDialogs : public test::FakeDialogs {
 public:
  explicit WindowDialogs(ui::SecondaryWindows& windows) : windows_(windows) {}
  std::string fileDialog(DialogKind kind, const std::vector<std::string>& places) override {
    dialogs.push_back(kind);
    dialogPlaces.push_back(places);
    return windows_.fileDialog(kind, QString(), places);
  }

 private:
  ui::SecondaryWindows& windows_;
};

// A real main form in a fresh temporary directory made current (the working files live in
// the start-up directory), over a recording main view and recording dialogs, with the real
// confirmation and failure windows as children of a plain owner window.
struct Session {
  test::TempDir tmp;
  QWidget owner;
  test::Log log;  // what the main view was asked
  test::FakeMainView view;
  ui::SecondaryWindows windows{&owner};
  WindowDialogs dialogs{windows};
  PosixFileOps files;
  MainForm core{view, windows, dialogs, files};

  Session() {
    view.log = &log;
    core.Form_Load();
    core.setBatchDir(tmp.dir());
    owner.setGeometry(100, 80, 600, 450);
    owner.show();
  }

  QString path() const { return QString::fromStdString(tmp.path()); }
  QString file(const QString& name) const { return path() + "/" + name; }
  // How often the main window's file list was refreshed.
  int refreshes() const {
    return static_cast<int>(std::count(log.begin(), log.end(), "refreshFiles"));
  }

  static void write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  static QByteArray read(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
  }
};

}  // namespace quorbix::uitest
