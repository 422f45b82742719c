#pragma once
// Drives the modal settings dialog from inside its own event loop: the
// action runs once the dialog is the active modal window, and must close it.

#include "SettingsForm.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace ombrel::test {

class SettingsDialogDriver
{
public:
    explicit SettingsDialogDriver(std::function<void(TfrmSettings&)> action)
        : m_action(std::move(action))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<TfrmSettings*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            m_ran = true;
            m_action(*dialog);
        });
        m_timer.start();
    }

    bool ran() const { return m_ran; }

private:
    std::function<void(TfrmSettings&)> m_action;
    QTimer m_timer;
    bool m_ran = false;
};

} // namespace ombrel::test
