#pragma once
// Tfrm_Ack: the acknowledgements dialog. It shows the fixed text that names
// the program, the libraries it is built on with their notices, and their
// full licence texts, all carried in the program's resources. The text can
// be read, selected and copied, never edited.

#include <QDialog>
#include <QString>

class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

class Tfrm_Ack : public QDialog
{
public:
    explicit Tfrm_Ack(QWidget* AOwner);

    // Shows the dialog modally over AOwner and destroys it afterwards.
    static void ShowAck(QWidget* AOwner);

    QPlainTextEdit* Text_mmo = nullptr;
    QPushButton* Close_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

namespace ombrel {

// Length of the separator lines between the parts of the text.
inline constexpr int ACK_SEPARATOR_LENGTH = 58;

// The whole acknowledgement text: the notices, then every licence text.
QString AcknowledgementText();

} // namespace ombrel
