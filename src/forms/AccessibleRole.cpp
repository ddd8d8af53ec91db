/*
 * Lets a widget report a chosen accessible role: stored as a dynamic property, it is read back by
 * a factory when Qt builds the widget's accessible interface.
 */
#include "forms/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace nachtwache {

namespace {

constexpr char RoleProperty[] = "nachtwacheAccessibleRole";

QAccessibleInterface *AccessibleWithOwnRole(const QString &, QObject *object) {
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid() || !object->isWidgetType()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget *>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void SetAccessibleRole(QWidget &widget, QAccessible::Role role) {
    // The static's initialiser runs once, so the factory is installed on the first call only.
    static const bool installed = (QAccessible::installFactory(AccessibleWithOwnRole), true);
    Q_UNUSED(installed);
    widget.setProperty(RoleProperty, static_cast<int>(role));
}

}  // namespace nachtwache
