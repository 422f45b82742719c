#include "AccessibleRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace ombrel {

namespace {

constexpr char ROLE_PROPERTY[] = "ombrelAccessibleRole";

// Qt asks each factory in turn; a widget without the property is left to
// the next one, so Qt's own interfaces stand for every other widget.
QAccessibleInterface* RoleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(ROLE_PROPERTY);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(ROLE_PROPERTY, static_cast<int>(role));
}

} // namespace ombrel
