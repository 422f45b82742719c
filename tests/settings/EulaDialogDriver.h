#pragma once
// Answers the modal agreement dialog from inside its own event loop: the
// action runs once the dialog is the active modal window and must close it.
// It also notes which other windows were on screen at that moment.

#include "EulaForm.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace ombrel::test {

class EulaDialogDriver
{
public:
    explicit EulaDialogDriver(std::function<void(TfrmEula&)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<TfrmEula*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            m_ran = true;
            for (const QWidget* window : QApplication::topLevelWidgets()) {
                if (window != dialog && window->isVisible())
                    m_otherWindows << window->windowTitle();
            }
            m_action(*dialog);
            // An answer that did not close the dialog fails the test rather
            // than leave it waiting for ever.
            QPointer<TfrmEula> open(dialog);
            QTimer::singleShot(ANSWER_CAP_MS, [open] {
                if (open && open->isVisible()) {
                    ADD_FAILURE() << "the answer left the agreement dialog open";
                    open->done(QDialog::Rejected);
                }
            });
        });
        m_timer.start();
    }

    bool ran() const { return m_ran; }
    // Captions of the other visible windows when the dialog came up.
    const QStringList& otherWindows() const { return m_otherWindows; }

private:
    static constexpr int ANSWER_CAP_MS = 5000;

    std::function<void(TfrmEula&)> m_action;
    QTimer m_timer;
    bool m_ran = false;
    QStringList m_otherWindows;
};

} // namespace ombrel::test
