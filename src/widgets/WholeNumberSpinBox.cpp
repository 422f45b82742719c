#include "WholeNumberSpinBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

WholeNumberSpinBox::WholeNumberSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // The base class would give a number it cannot interpret back its old
    // value; here it goes to the nearer limit.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_confirmed.reset(); });
}

std::optional<qint64> WholeNumberSpinBox::parseDigits(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return number;
}

int WholeNumberSpinBox::pulledIntoRange(const QString& text) const
{
    const std::optional<qint64> number = parseDigits(text);
    if (!number)
        return minimum();
    return static_cast<int>(std::clamp<qint64>(*number, minimum(), maximum()));
}

int WholeNumberSpinBox::typedValue() const
{
    return pulledIntoRange(lineEdit()->text());
}

int WholeNumberSpinBox::confirmedValue() const
{
    if (m_confirmed)
        return static_cast<int>(*m_confirmed);
    return typedValue();
}

QValidator::State WholeNumberSpinBox::validate(QString& input, int& /*pos*/) const
{
    if (input.isEmpty())
        return QValidator::Intermediate;
    const std::optional<qint64> number = parseDigits(input);
    if (!number)
        return QValidator::Invalid;
    return *number >= minimum() && *number <= maximum() ? QValidator::Acceptable
                                                        : QValidator::Intermediate;
}

void WholeNumberSpinBox::fixup(QString& input) const
{
    input = textFromValue(pulledIntoRange(input));
}

void WholeNumberSpinBox::stepBy(int steps)
{
    m_confirmed.reset();
    QSpinBox::stepBy(steps);
}

void WholeNumberSpinBox::focusOutEvent(QFocusEvent* event)
{
    // Once the user moves on from the field, what it shows is what counts;
    // a window that merely loses the focus (a box over it, or closing)
    // keeps the confirmed number.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_confirmed.reset();
    QSpinBox::focusOutEvent(event);
}

void WholeNumberSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const std::optional<qint64> typed = parseDigits(lineEdit()->text());
        m_confirmed = typed ? *typed : minimum();
    }
    QSpinBox::keyPressEvent(event);
}
