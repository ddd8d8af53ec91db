#pragma once

#include <QAccessible>

class QWidget;

namespace nachtwache {

// Qt describes a top-level QWidget as a client area and a line as a border, where screen
// readers announce a window, a dialog or a separator. Only for widgets whose sole text is
// their window title: the widget is described by its role, name and description alone.
void SetAccessibleRole(QWidget &widget, QAccessible::Role role);

}  // namespace nachtwache
