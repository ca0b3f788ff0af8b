// SPDX-License-Identifier: GPL-3.0-or-later
// OK in the confirmation window on a batch that takes long (a slow drive) and on one that
// does not: the long one shows how far it has come, takes no input but its stop, and stops
// after the rename in progress; the short one runs exactly as before, taking no event at all.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "frmShownames.h"
#include "frmUnname.h"
#include "hookedfileops.h"
#include "rules/texts.h"
#include "uitest.h"

using quorbix::uitest::child;
using quorbix::uitest::flushDeletes;

namespace {

// The real windows over the real file system, whose renames a test may hold up: one held
// rename keeps the batch running for as long as the test needs.
struct Session {
  quorbix::test::TempDir tmp;
  QWidget owner;
  QPushButton* ownerButton = new QPushButton(QStringLiteral("Rename"), &owner);
  quorbix::test::Log log;
  quorbix::test::FakeMainView view;
  quorbix::ui::WindowMaker windows{&owner};
  quorbix::uitest::WindowDialogs dialogs{windows};
  quorbix::test::HookedFileOps files;
  quorbix::MainForm core{view, windows, dialogs, files};

  Session() {
    view.log = &log;
    core.Form_Load();
    core.setBatchDir(tmp.dir());
    owner.setGeometry(100, 80, 600, 450);
    owner.show();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      quorbix::uitest::Session::write(file(name), name);
    }
  }

  QString file(const char* name) const { return QString::fromStdString(tmp.path() + "/" + name); }
  QStringList listing() const {
    return QDir(QString::fromStdString(tmp.path())).entryList(QDir::Files, QDir::Name);
  }
  quorbix::ui::frmShownames* open() {
    quorbix::uitest::Session::write(file("renlist"),
                                    "a.txt > x.txt\r\nb.txt > y.txt\r\n"
                                    "c.txt > z.txt\r\n");
    core.showrenlist();
    return windows.shownames();
  }
};

const char* const kControls[] = {"cmdOk", "cmdCancel", "List1", "cmdRemove", "cmdHelp"};

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

class TestLongBatch : public QObject {
  Q_OBJECT

 private slots:
  void init() { session = std::make_unique<Session>(); }
  void cleanup() {
    session.reset();
    flushDeletes();
  }

  // A batch that ends within half a second: no event is taken while it runs, nothing of the
  // progress is shown, and every control stays as it was.
  void shortBatchShowsNothing() {
    quorbix::ui::frmShownames* window = session->open();
    QVERIFY(window != nullptr);
    bool eventTaken = false;
    QTimer::singleShot(0, window, [&] { eventTaken = true; });
    QElapsedTimer took;
    took.start();
    child<QPushButton>(window, "cmdOk")->click();
    if (took.elapsed() >= 500) QSKIP("this machine took half a second for three renames");

    QCOMPARE(session->listing(), QStringList({"renlist", "undolist", "x.txt", "y.txt", "z.txt"}));
    QVERIFY(!eventTaken);
    QVERIFY(child<QProgressBar>(window, "prgBatch")->isHidden());
    QVERIFY(!child<QLabel>(window, "Label2")->isHidden());
    for (const char* name : kControls) QVERIFY2(child<QWidget>(window, name)->isEnabled(), name);
    QVERIFY(session->ownerButton->isEnabled());
  }

  // A batch held up at its first rename: the window shows its progress and takes no input but
  // its stop, the rename in progress is made, the rest is listed as not carried out, and all
  // comes back as it was. A close of another window that the program asks for meanwhile
  // comes after the batch.
  void longBatchStops_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Escape") << false;
    QTest::newRow("the close box") << true;
  }
  void longBatchStops() {
    QFETCH(bool, closeBox);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> renames{0};
    session->files.renameFault = [&](const std::string&) {
      // A generous deadline, so a test gone wrong fails rather than hangs.
      if (renames++ == 0) released.wait_for(std::chrono::seconds(60));
      return 0;
    };
    quorbix::ui::frmShownames* window = session->open();
    auto* bar = child<QProgressBar>(window, "prgBatch");
    bool looked = false;
    QTimer::singleShot(0, window, [&] {
      // Whatever fails here, the held rename goes on.
      struct Release {
        std::promise<void>& promise;
        ~Release() { promise.set_value(); }
      } releaseAtEnd{release};
      QVERIFY(bar->isVisible());
      QCOMPARE(bar->format(), QStringLiteral("0 of 3 done. Escape stops."));
      QCOMPARE(bar->maximum(), 3);
      QCOMPARE(bar->accessibleName(), qt(quorbix::text::kProgressNameRunning));
      QCOMPARE(window->focusWidget(), bar);
      QVERIFY(!child<QLabel>(window, "Label2")->isVisible());
      for (const char* name : kControls) QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
      QVERIFY(!session->ownerButton->isEnabled());

      QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);  // CANCEL's access key
      QTest::keyClick(window, Qt::Key_Return);
      session->owner.close();
      QVERIFY(session->owner.isVisible());
      QVERIFY(window->isVisible());
      QCOMPARE(bar->format(), QStringLiteral("0 of 3 done. Escape stops."));

      if (closeBox) {
        QVERIFY(!window->windowHandle()->close());
      } else {
        QTest::keyClick(bar, Qt::Key_Escape);
      }
      QTRY_COMPARE(bar->format(), QStringLiteral("0 of 3 done. Stopping..."));
      QCOMPARE(bar->accessibleName(), qt(quorbix::text::kProgressNameStopping));
      QVERIFY(window->isVisible());
      looked = true;
    });
    child<QPushButton>(window, "cmdOk")->click();
    QVERIFY(looked);

    QCOMPARE(renames.load(), 1);
    QCOMPARE(session->listing(),
             QStringList({"b.txt", "c.txt", "renlist", "undolist", "unnameable", "x.txt"}));
    quorbix::ui::frmUnname* failures = session->windows.unname();
    QVERIFY(failures != nullptr && failures->isVisible());
    auto* list = child<QListWidget>(failures, "List1");
    QCOMPARE(quorbix::uitest::listTexts(list), QStringList({"b.txt > y.txt", "c.txt > z.txt"}));
    for (int row = 0; row < list->count(); ++row) {
      QCOMPARE(list->item(row)->data(Qt::AccessibleDescriptionRole).toString(),
               qt(quorbix::text::kReasonStopped));
    }
    QCOMPARE(std::count(session->log.begin(), session->log.end(), "showUndoButtons"), 1);
    QVERIFY(session->ownerButton->isEnabled());
    QVERIFY(!window->isVisible());
    // The close asked for during the batch, now that it is over.
    QVERIFY(session->owner.isVisible());
    QTRY_VERIFY(!session->owner.isVisible());
  }

 private:
  std::unique_ptr<Session> session;
};

QTEST_MAIN(TestLongBatch)
#include "tst_longbatch.moc"
