// SPDX-License-Identifier: GPL-3.0-or-later
// The three windows at the desktop font sizes people choose: each grows with the font, as a
// large-font setting grows a twips design, so every caption fits its button, every label and
// field its text, and the window keeps its proportions and fits the screen.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "frmMain.h"
#include "frmShownames.h"
#include "frmUnname.h"
#include "uitest.h"
#include "wrapbutton.h"

namespace {

// The desktop font size of a plain X server, the one the designed geometry was drawn for.
constexpr qreal kDesignedPoints = 9;

enum class Window { Main, Shownames, Unname };

// What a window's own controls look like: the place and font of each, by design name.
struct Control {
  QRect geometry;
  qreal points;
};
using Layout = QMap<QString, Control>;

// The controls that size themselves to their captions: only their top-left corner is placed.
bool selfSizing(Window window, const QString& name) {
  if (window == Window::Main) return name == "lblSample";
  if (window == Window::Shownames) return name == "Label1" || name == "Label4" || name == "Label5";
  return false;
}

Layout layoutOf(QWidget* window) {
  Layout layout;
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->objectName().isEmpty())
      layout.insert(w->objectName(), {w->geometry(), w->font().pointSizeF()});
  }
  return layout;
}

// A button's caption, drawn as its style draws it (access key, and line breaks for the tall
// buttons that wrap), fits inside the button's frame.
void verifyCaptionFits(QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  const QRect contents =
      button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
  if (qobject_cast<quorbix::ui::WrapButton*>(button) != nullptr) flags |= Qt::TextWordWrap;
  const QRect needed =
      QFontMetrics(button->font())
          .boundingRect(QRect(0, 0, contents.width(), 10000), flags, button->text());
  const QString what = QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                           .arg(button->objectName(), button->text())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(contents.width())
                           .arg(contents.height());
  QVERIFY2(needed.width() <= contents.width() && needed.height() <= contents.height(),
           qPrintable(what));
}

// A label of a fixed size holds its caption; a text box or drop-down list has room for a line
// of its font where its text is drawn.
void verifyTextFits(QWidget* w) {
  const QFontMetrics metrics(w->font());
  QRect room;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(label->objectName() + " \"" + label->text() + "\" is cut off"));
    room = label->contentsRect();
  } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    room = box->style()
               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
               .marginsRemoved(box->textMargins());
  } else if (auto* list = qobject_cast<QComboBox*>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                         list);
  } else {
    return;
  }
  QVERIFY2(metrics.height() <= room.height(),
           qPrintable(QStringLiteral("%1 has %2 pixels for a line %3 high")
                          .arg(w->objectName())
                          .arg(room.height())
                          .arg(metrics.height())));
}

}  // namespace

class TestFontSizes : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void windowGrowsWithTheFont_data();
  void windowGrowsWithTheFont();
  void scaleCappedToTheScreen_data();
  void scaleCappedToTheScreen();

 private:
  // The window as it is built at the desktop font of `points` (0: the designed one), shown.
  std::unique_ptr<QWidget> make(Window window, qreal points);
  void verifyEverythingFits(QWidget* window);

  QFont designedFont_;
  std::unique_ptr<quorbix::uitest::Session> session_;
  std::unique_ptr<QTemporaryDir> home_;
};

void TestFontSizes::init() {
  session_ = std::make_unique<quorbix::uitest::Session>();
  designedFont_ = QApplication::font();
  QCOMPARE(designedFont_.pointSizeF(), kDesignedPoints);
  // The main window's working files go to the current directory.
  home_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid());
  QVERIFY(QDir::setCurrent(home_->path()));
}

void TestFontSizes::cleanup() {
  QApplication::setFont(designedFont_);
  QDir::setCurrent(QDir::tempPath());
  home_.reset();
  session_.reset();
}

std::unique_ptr<QWidget> TestFontSizes::make(Window window, qreal points) {
  QFont font = designedFont_;
  if (points > 0) font.setPointSizeF(points);
  QApplication::setFont(font);
  std::unique_ptr<QWidget> w;
  switch (window) {
    case Window::Main:
      w = std::make_unique<quorbix::ui::frmMain>();
      break;
    case Window::Shownames:
      w = std::make_unique<quorbix::ui::frmShownames>(session_->core.forms().shownamesUses(),
                                                      &session_->owner);
      break;
    case Window::Unname:
      w = std::make_unique<quorbix::ui::frmUnname>(session_->core.forms().unnameUses(),
                                                   &session_->owner);
      break;
  }
  w->show();
  return w;
}

void TestFontSizes::verifyEverythingFits(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      verifyCaptionFits(button);
    } else {
      verifyTextFits(w);
    }
    if (QTest::currentTestFailed()) return;
  }
}

void TestFontSizes::windowGrowsWithTheFont_data() {
  QTest::addColumn<Window>("window");
  QTest::addColumn<qreal>("points");
  const std::pair<const char*, Window> windows[] = {
      {"main", Window::Main}, {"SHOW NAMES", Window::Shownames}, {"failures", Window::Unname}};
  for (const auto& [name, window] : windows) {
    for (int points = 8; points <= 16; ++points) {
      QTest::addRow("%s at %d pt", name, points) << window << qreal(points);
    }
  }
}

// From the designed size up, the fonts and every place and size grow by the desktop font's
// ratio to the designed size, the window fits a 1366x768 screen with room for its title bar,
// and nothing is cut off. Below the designed size the design stays as it is.
void TestFontSizes::windowGrowsWithTheFont() {
  QFETCH(Window, window);
  QFETCH(qreal, points);

  const std::unique_ptr<QWidget> atDesign = make(window, 0);
  const Layout designed = layoutOf(atDesign.get());
  QVERIFY(!designed.isEmpty());
  const QSize designedSize = atDesign->size();
  const std::unique_ptr<QWidget> w = make(window, points);
  const qreal ratio = std::max(1.0, points / kDesignedPoints);
  // The design's twips (15 to a designed pixel) grown by the ratio, to the nearest pixel.
  auto scaled = [ratio](int pixels) {
    return static_cast<int>(std::lround(pixels * 15 * ratio / 15.0));
  };

  QCOMPARE(w->size(), QSize(scaled(designedSize.width()), scaled(designedSize.height())));
  QCOMPARE(w->minimumSize(), w->maximumSize());
  const Layout now = layoutOf(w.get());
  QCOMPARE(now.keys(), designed.keys());
  for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
    const QRect was = it->geometry;
    const QRect is = now[it.key()].geometry;
    QCOMPARE(is.topLeft(), QPoint(scaled(was.x()), scaled(was.y())));
    if (!selfSizing(window, it.key())) {
      QCOMPARE(is.size(), QSize(scaled(was.width()), scaled(was.height())));
    }
    // Below the designed size, the controls in the windows' own font keep the desktop's.
    const bool desktopFont = it->points == kDesignedPoints && points < kDesignedPoints;
    QCOMPARE(now[it.key()].points, desktopFont ? points : it->points * ratio);
  }

  // A title bar of twice the font's line height, and a border, both generous.
  const int titleBar = 2 * QFontMetrics(QApplication::font()).height();
  QVERIFY(w->width() + 2 * 8 <= 1366);
  QVERIFY(w->height() + titleBar + 2 * 8 <= 768);
  verifyEverythingFits(w.get());
}

void TestFontSizes::scaleCappedToTheScreen_data() {
  QTest::addColumn<Window>("window");
  QTest::newRow("main") << Window::Main;
  QTest::newRow("SHOW NAMES") << Window::Shownames;
  QTest::newRow("failures") << Window::Unname;
}

// A font so large that the window scaled by it would not fit the screen: the window grows only
// as far as the screen allows, its fonts by the same smaller ratio, and still nothing is cut
// off.
void TestFontSizes::scaleCappedToTheScreen() {
  QFETCH(Window, window);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const std::unique_ptr<QWidget> atDesign = make(window, 0);
  const Layout designed = layoutOf(atDesign.get());
  const QSize designedSize = atDesign->size();
  // Twice the size at which the window, grown, would fill the screen.
  const qreal points = 2 * kDesignedPoints *
                       std::max(qreal(screen.width()) / designedSize.width(),
                                qreal(screen.height()) / designedSize.height());

  const std::unique_ptr<QWidget> w = make(window, points);
  const int titleBar = 2 * QFontMetrics(QApplication::font()).height();
  QVERIFY(w->width() <= screen.width());
  QVERIFY(w->height() + titleBar <= screen.height());
  QVERIFY2(w->width() > designedSize.width() * 3 / 2, "the window still grows");

  // The ratio the window took, read from a font, holds for every font and place.
  const qreal ratio =
      w->findChild<QWidget*>("cmdHelp")->font().pointSizeF() / designed["cmdHelp"].points;
  QVERIFY(ratio < points / kDesignedPoints);
  const Layout now = layoutOf(w.get());
  for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
    QCOMPARE(now[it.key()].points, it->points * ratio);
    QVERIFY(std::abs(now[it.key()].geometry.x() - it->geometry.x() * ratio) <= 1);
    QVERIFY(std::abs(now[it.key()].geometry.y() - it->geometry.y() * ratio) <= 1);
  }
  verifyEverythingFits(w.get());
}

QTEST_MAIN(TestFontSizes)
#include "tst_fontsizes.moc"
