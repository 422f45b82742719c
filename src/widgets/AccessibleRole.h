#pragma once
// Giving a widget an accessible role other than the one Qt picks for its
// class: a plain QWidget made a top-level window is announced as a "filler"
// (client area), a drawn lamp as one too. The role must be given before
// anything asks for the widget's accessible interface.

#include <QAccessible>

class QWidget;

namespace ombrel {

void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace ombrel
