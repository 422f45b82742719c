#pragma once
// QrCodeView: paints a QR code as dark squares on white, inside the quiet
// zone of four light modules that readers need, as large as its size allows
// in whole pixels per module so that no module blurs. Dark on white also in
// a dark desktop theme: readers expect it.

#include "QrCode.h"

#include <QWidget>

#include <optional>

namespace ombrel {

class QrCodeView : public QWidget
{
public:
    static constexpr int QUIET_ZONE = 4;

    explicit QrCodeView(QWidget* parent = nullptr);

    // The code for text; an empty text or one no code holds shows none.
    void setText(const QByteArray& text);
    const std::optional<QrMatrix>& matrix() const { return m_matrix; }
    // Pixels per module at the current size; 0 when no code is shown or
    // it does not fit.
    int moduleSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QrMatrix> m_matrix;
};

} // namespace ombrel
