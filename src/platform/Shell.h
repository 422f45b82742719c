#pragma once
// The desktop shell's "open" action for web and mail links, behind one
// replaceable interface so that tests record what would be opened instead
// of starting a browser. The on-screen shell hands only http, https and
// mailto addresses to the desktop; anything else is dropped unopened.

#include <QString>

namespace ombrel {

class Shell
{
public:
    virtual ~Shell() = default;
    // Opens target with the desktop's handler; the result is not reported.
    virtual void open(const QString& target) = 0;
};

// The desktop's own handlers, through QDesktopServices.
class DesktopShell final : public Shell
{
public:
    void open(const QString& target) override;
};

// True for a target the desktop shell may open: an http, https or mailto
// address (scheme in any letter case).
bool IsShellTarget(const QString& target);

// The shell in use: the desktop's unless a ScopedShell is alive.
Shell& CurrentShell();

class ScopedShell
{
public:
    explicit ScopedShell(Shell& shell);
    ~ScopedShell();
    ScopedShell(const ScopedShell&) = delete;
    ScopedShell& operator=(const ScopedShell&) = delete;

private:
    Shell* m_previous;
};

} // namespace ombrel
