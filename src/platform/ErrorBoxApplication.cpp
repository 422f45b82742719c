#include "ErrorBoxApplication.h"

#include "Dialogs.h"

#include <QMessageBox>

#include <exception>

namespace ombrel {

bool ErrorBoxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // Messages break their lines with carriage returns; the box wants
        // line feeds.
        QString text = QString::fromUtf8(error.what());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        QMessageBox::critical(nullptr, ApplicationTitle(), text);
    }
    return false;
}

} // namespace ombrel
