// SPDX-License-Identifier: GPL-3.0-or-later
// Which platform the window opens on, chosen before Qt starts: a Wayland socket that takes
// connections, then an X display that opens; QT_QPA_PLATFORM as it says; and the one line that
// says why there is no display where none answers.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "platformchoice.h"

namespace {

// A Unix socket named `name` in `dir`, listening as a compositor's does, or only left behind
// as a compositor that ended leaves it. Returns the socket, or -1.
int unixSocket(const QByteArray& dir, const char* name, bool listening) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = dir + "/" + name;
  if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, path.constData(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
  if (listening && ::listen(fd, 4) != 0) return -1;
  if (!listening) {
    ::close(fd);
    return 0;
  }
  return fd;
}

}  // namespace

class TestPlatformChoice : public QObject {
  Q_OBJECT

 private slots:
  void choice_data();
  void choice();
};

// Each row is an environment; `platform` is what Qt is told to start on (empty: what
// QT_QPA_PLATFORM says), `problem` the line the program says when there is no display.
// LISTENING takes connections, STALE is a socket file nobody listens on, and `wayland0` puts a
// listening compositor at the default name. No X server answers here: a DISPLAY always names
// one that is not there.
void TestPlatformChoice::choice_data() {
  QTest::addColumn<QByteArray>("qtPlatform");
  QTest::addColumn<QByteArray>("display");
  QTest::addColumn<QByteArray>("wayland");
  QTest::addColumn<bool>("wayland0");
  QTest::addColumn<QString>("platform");
  QTest::addColumn<QString>("problem");

  const QByteArray unset;
  const QString none = QStringLiteral("quorbix: no display to open the window on: ");
  auto row = [](const char* name, const QByteArray& qt, const QByteArray& display,
                const QByteArray& wayland, bool wayland0, const QString& platform,
                const QString& problem) {
    QTest::newRow(name) << qt << display << wayland << wayland0 << platform << problem;
  };
  // QT_QPA_PLATFORM as it says.
  row("offscreen needs none", "offscreen", unset, unset, false, {}, {});
  row("minimal needs none", "minimal", unset, unset, false, {}, {});
  row("vnc, with options", "vnc:size=800x600", unset, unset, false, {}, {});
  row("X, then offscreen", "xcb;offscreen", unset, unset, false, {}, {});
  row("Wayland asked, socket there", "wayland", unset, "LISTENING", false, {}, {});
  row("xcb asked, no DISPLAY", "xcb", unset, "LISTENING", false, {},
      none +
          "DISPLAY is not set, and WAYLAND_DISPLAY=LISTENING is used only with "
          "QT_QPA_PLATFORM=wayland");
  row("Wayland asked, DISPLAY unused", "wayland", ":0", "wayland-9", false, {},
      none +
          "DISPLAY=:0 is used only with QT_QPA_PLATFORM=xcb, and the Wayland display "
          "WAYLAND_DISPLAY=wayland-9 cannot be reached");
  row("an empty QT_QPA_PLATFORM is not set", "", unset, "LISTENING", false, "wayland", {});
  // Not set: whatever answers, Wayland first.
  row("only WAYLAND_DISPLAY", unset, unset, "LISTENING", false, "wayland", {});
  row("a DISPLAY with no X server beside it", unset, ":4917", "LISTENING", false, "wayland", {});
  row("the default socket", unset, unset, unset, true, "wayland", {});
  row("WAYLAND_DISPLAY before the default socket", unset, unset, "STALE", true, {},
      none +
          "DISPLAY is not set, and the Wayland display WAYLAND_DISPLAY=STALE cannot be "
          "reached");
  row("nothing set", unset, unset, unset, false, {},
      none + "neither DISPLAY nor WAYLAND_DISPLAY is set");
  row("an X display that is not there", unset, ":4917", unset, false, {},
      none + "the X display DISPLAY=:4917 cannot be opened, and WAYLAND_DISPLAY is not set");
  row("a compositor that ended", unset, unset, "STALE", false, {},
      none +
          "DISPLAY is not set, and the Wayland display WAYLAND_DISPLAY=STALE cannot be "
          "reached");
  row("neither there", unset, ":4917", "wayland-9", false, {},
      none +
          "the X display DISPLAY=:4917 cannot be opened, and the Wayland display "
          "WAYLAND_DISPLAY=wayland-9 cannot be reached");
}

void TestPlatformChoice::choice() {
  QFETCH(QByteArray, qtPlatform);
  QFETCH(QByteArray, display);
  QFETCH(QByteArray, wayland);
  QFETCH(bool, wayland0);
  QFETCH(QString, platform);
  QFETCH(QString, problem);

  // A runtime folder of its own, with sockets as compositors leave them.
  QTemporaryDir runtime;
  const QByteArray runtimeDir = QFile::encodeName(runtime.path());
  const int listening = unixSocket(runtimeDir, "LISTENING", true);
  QVERIFY(listening >= 0);
  QVERIFY(unixSocket(runtimeDir, "STALE", false) == 0);
  const int defaultSocket = wayland0 ? unixSocket(runtimeDir, "wayland-0", true) : 0;
  QVERIFY(defaultSocket >= 0);

  auto orNull = [](const QByteArray& value) {
    return value.isNull() ? nullptr : value.constData();
  };
  const quorbix::ui::DisplayEnv env{orNull(qtPlatform), orNull(display), orNull(wayland),
                                    runtimeDir.constData()};
  const quorbix::ui::PlatformChoice choice = quorbix::ui::choosePlatform(env);
  ::close(listening);
  if (defaultSocket > 0) ::close(defaultSocket);
  QCOMPARE(QString::fromStdString(choice.platform), platform);
  QCOMPARE(QString::fromStdString(choice.problem), problem);
}

QTEST_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
