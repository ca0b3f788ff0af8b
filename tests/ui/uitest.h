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
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "fakes.h"
#include "filedialog.h"
#include "forms/mainform.h"
#include "system/posixfileops.h"
#include "testfiles.h"
#include "windowmaker.h"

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

// The first of two entries of `list`, `text`, read in full: wider than the list (`wide`), its
// tooltip is its reason `why`, if any, then its whole text, and the list scrolls sideways as
// far as its end; narrower, its tooltip is its reason alone and nothing scrolls. The second
// entry is a short one without a reason, and so without a tooltip.
inline void verifyFirstEntryReadInFull(QListWidget* list, const QString& text, const QString& why,
                                       bool wide) {
  const int textWidth = list->fontMetrics().horizontalAdvance(text);
  QCOMPARE(textWidth > list->viewport()->width(), wide);

  QString tip = why;
  if (wide) tip = why.isEmpty() ? text : why + "\n" + text;
  QCOMPARE(list->item(0)->toolTip(), tip);
  QCOMPARE(list->item(0)->data(Qt::AccessibleDescriptionRole).toString(), why);
  QCOMPARE(list->item(1)->toolTip(), QString());

  QScrollBar* sideways = list->horizontalScrollBar();
  if (wide) {
    QVERIFY(sideways->maximum() > 0);
    QVERIFY2(sideways->maximum() + list->viewport()->width() >= textWidth,
             "the list scrolls as far as the end of the entry");
    QVERIFY(sideways->isVisible());
  } else {
    QCOMPARE(sideways->maximum(), 0);
  }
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

// The recording dialogs, except the file dialog: that is the real one, over the window the
// main window's stands over, so a test answers the real QFileDialog.
class WindowDialogs : public test::FakeDialogs {
 public:
  explicit WindowDialogs(ui::WindowMaker& windows) : windows_(windows) {}
  std::string fileDialog(DialogKind kind, const std::string& startDir,
                         const std::vector<std::string>& places) override {
    noteDialog(kind, startDir, places);
    return cdgSave_.choose(windows_.dialogOwner(), kind, startDir, places);
  }

 private:
  ui::WindowMaker& windows_;
  ui::FileDialog cdgSave_;
};

// A real main form in a fresh temporary directory made current (the working files live in
// the start-up directory), over a recording main view and recording dialogs, with the real
// confirmation and failure windows as children of a plain owner window.
struct Session {
  test::TempDir tmp;
  QWidget owner;
  test::Log log;  // what the main view was asked
  test::FakeMainView view;
  ui::WindowMaker windows{&owner};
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

// Around each test function of a window test: a fresh session before it, gone after it.
class FreshSessions : public QObject {
  Q_OBJECT

 private slots:
  void init() { startSession(); }
  void cleanup() { endSession(); }

 private:
  virtual void startSession() = 0;
  virtual void endSession() = 0;
};

// A window test whose every test function gets a fresh `session` of type S (a Session).
template <typename S>
class SessionTest : public FreshSessions {
 protected:
  std::unique_ptr<S> session;

 private:
  void startSession() override { session = std::make_unique<S>(); }
  void endSession() override { session.reset(); }
};

}  // namespace quorbix::uitest
