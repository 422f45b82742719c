#pragma once
// The program's application object. An error that no handler catches ends
// up here instead of ending the process: the user sees the platform's
// standard error box with the error's text, and the program carries on.

#include <QApplication>

namespace ombrel {

class ErrorBoxApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ombrel
