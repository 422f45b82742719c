#pragma once
// WholeNumberSpinBox: the program's whole-number spin field. While the user
// types it takes any run of digits, so a number above the maximum is never
// cut short; when the focus leaves the field or Enter confirms it, a number
// outside minimum..maximum is pulled to the nearer limit, and a text that is
// no number reads as the minimum. A number set from code is pulled at once.

#include <QSpinBox>

#include <optional>

class WholeNumberSpinBox : public QSpinBox
{
public:
    explicit WholeNumberSpinBox(QWidget* parent = nullptr);

    // The number the text reads as now, pulled into the range; the field
    // itself is left as it is.
    int typedValue() const;
    // The number as typed when Enter confirmed the text (not pulled into the
    // range), until the text is edited or the user moves the focus on;
    // otherwise typedValue().
    int confirmedValue() const;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text as a whole number, unbounded; a run of digits too long for an
    // int reads as the largest int.
    static std::optional<qint64> parseDigits(const QString& text);
    int pulledIntoRange(const QString& text) const;

    std::optional<qint64> m_confirmed;
};
