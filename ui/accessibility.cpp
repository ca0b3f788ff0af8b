// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QStringList>

#include "frmMain.h"

namespace quorbix::ui {

namespace {

// A drop-down list as Qt presents one, with its own accessible name as its name on Linux too:
// its current item is its value, and its items are the list it drops down.
class NamedDropDownInterface : public QAccessibleWidget {
 public:
  explicit NamedDropDownInterface(QComboBox* list)
      : QAccessibleWidget(list, QAccessible::ComboBox) {}

  // Only the value is answered here. The name falls through to the widget's own interface, which
  // gives the accessible name set on the control.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return list()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return list()->view() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && list()->view() != nullptr
               ? QAccessible::queryAccessibleInterface(list()->view())
               : nullptr;
  }
  // Compares the widgets behind the interfaces, not the interface pointers, and agrees with
  // child(): the view is 0, anything else is -1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && list()->view() != nullptr && child->object() == list()->view() ? 0
                                                                                              : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // The same test decides in doAction() whether to open or close, so the state reported and the
    // action taken agree.
    s.expanded = list()->view() != nullptr && list()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  // Press and show-menu both toggle: with the list open, either closes it. Other actions, such as
  // setting the focus, go to the base class.
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    if (list()->view() != nullptr && list()->view()->isVisible())
      list()->hidePopup();
    else
      list()->showPopup();
  }

 private:
  // The cast holds because the constructor takes nothing but a QComboBox.
  QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* quorbixInterfaces(const QString& className, QObject* object) {
  if (className == QLatin1String(frmMain::staticMetaObject.className())) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  if (className == QLatin1String(NamedDropDown::staticMetaObject.className())) {
    return new NamedDropDownInterface(static_cast<QComboBox*>(object));
  }
  // Null lets Qt go on to the superclass names and the other factories.
  return nullptr;
}

}  // namespace

void installAccessibility() {
  // Qt's own interfaces answer for Qt's classes; these answer for the program's.
  static const bool installed = [] {
    // Runs once, as the initialiser of a static, though each NamedDropDown constructed calls this
    // function.
    QAccessible::installFactory(quorbixInterfaces);
    return true;
  }();
  (void)installed;
}

NamedDropDown::NamedDropDown(const QString& name, QWidget* parent) : QComboBox(parent) {
  // Must come before the name is set: that sends an accessibility event, which can make Qt create
  // and cache an interface for this widget.
  installAccessibility();
  setAccessibleName(name);
}

}  // namespace quorbix::ui
