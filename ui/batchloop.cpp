// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchloop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "batch/batchprogress.h"
#include "endsignals.h"

namespace quorbix::ui {

namespace {

// A batch that ends within this runs as it always did, with no event taken meanwhile.
constexpr std::chrono::milliseconds kQuietSpell{500};
// How often a longer batch's progress is shown.
constexpr std::chrono::milliseconds kShowEvery{100};

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

// While a long batch runs: every control of every window is disabled, so that neither input
// nor an assistive tool's action reaches it (a Rename in the main window would close the
// confirmation window whose batch is running), and input is taken away before it reaches a
// widget. Escape and the close box of the confirmation window ask the batch to stop. A close
// of another window that the program asks for itself waits until the batch is over, since
// closing the main window deletes the working files the batch writes. All is put back as it
// was when the block goes.
class InputBlock : public QObject {
 public:
  InputBlock(QWidget* window, quorbix::BatchProgress& progress)
      : window_(window), progress_(progress) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      focus_.emplace_back(top, top->focusWidget());
      disableControls(top);
    }
    qApp->installEventFilter(this);
  }

  ~InputBlock() override {
    qApp->removeEventFilter(this);
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) {
      if (*it) (*it)->setEnabled(true);
    }
    for (const auto& [top, focused] : focus_) {
      if (top && focused) focused->setFocus(Qt::OtherFocusReason);
    }
    // After the handler that ran the batch has finished.
    for (const QPointer<QWidget>& top : closes_) {
      if (top) QTimer::singleShot(0, top, &QWidget::close);
    }
  }

  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Close) {
      if (!widget->isWindow()) return false;
      event->ignore();
      // The window system's close of another window is input like any other.
      if (widget == window_) {
        stop();
      } else if (!event->spontaneous()) {
        closes_.emplace_back(widget);
      }
      return true;
    }
    if (!isInput(event->type())) return false;
    if (event->type() == QEvent::KeyPress && widget->window() == window_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      stop();
    }
    return true;
  }

 private:
  void stop() { progress_.stopAsked.store(true, std::memory_order_relaxed); }

  // The widgets that take the keyboard focus are the ones that act on input; labels, the
  // progress display and the like stay as they are.
  void disableControls(QWidget* parent) {
    for (QObject* object : parent->children()) {
      if (!object->isWidgetType()) continue;
      auto* widget = static_cast<QWidget*>(object);
      if (widget->isWindow() || !widget->isEnabled()) continue;
      if (widget->focusPolicy() == Qt::NoFocus) {
        disableControls(widget);
        continue;
      }
      widget->setEnabled(false);
      disabled_.emplace_back(widget);
    }
  }

  QWidget* window_;
  quorbix::BatchProgress& progress_;
  std::vector<QPointer<QWidget>> disabled_;
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> focus_;
  std::vector<QPointer<QWidget>> closes_;
};

}  // namespace

void runBeside(QWidget* window, const std::function<void()>& job, quorbix::BatchProgress& progress,
               const std::function<void()>& show) {
  std::promise<void> ended;
  std::future<void> end = ended.get_future();
  // Woken by the batch's end, so the windows' loop learns of it at once.
  QObject waker;
  std::thread worker;
  try {
    worker = std::thread([&] {
      job();
      ended.set_value();
      QMetaObject::invokeMethod(
          &waker, [] {}, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    job();
    return;
  }
  // The batch has the windows' thread waiting on it, as if it ran there, until it has run for
  // half a second: an ordinary batch shows nothing and lets no event in.
  if (end.wait_for(kQuietSpell) != std::future_status::ready) {
    show();
    const EndSignalsHeld held;
    InputBlock block(window, progress);
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &ticks, show);
    ticks.start(kShowEvery);
    // Events are taken as they come, not by an event loop of their own: so no window deleted
    // later (the confirmation window, say) is deleted while its batch runs, and a quit asked
    // for meanwhile waits for the program's own loop.
    while (end.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  worker.join();
}

}  // namespace quorbix::ui
