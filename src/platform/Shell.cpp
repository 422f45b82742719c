#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace ombrel {

namespace {

Shell* g_override = nullptr;

} // namespace

bool IsShellTarget(const QString& target)
{
    // A link that merely begins with "http" could otherwise name any URL
    // scheme the desktop has a handler for.
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

void DesktopShell::open(const QString& target)
{
    if (IsShellTarget(target))
        QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
}

Shell& CurrentShell()
{
    static DesktopShell desktop;
    return g_override ? *g_override : desktop;
}

ScopedShell::ScopedShell(Shell& shell) : m_previous(g_override)
{
    g_override = &shell;
}

ScopedShell::~ScopedShell()
{
    g_override = m_previous;
}

} // namespace ombrel
