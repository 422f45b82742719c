#pragma once
// TfrmEula: the agreement dialog shown before the main window on a first
// start and again from the Help menu. It shows the agreement text carried in
// the program's resources and reports only whether the user agreed; storing
// that answer is the job of IsEulaAccepted and SaveEulaAccepted beside it.

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

class TfrmEula : public QDialog
{
public:
    // The resource that carries the agreement text, and its path.
    static constexpr char EULA_RESOURCE_NAME[] = "EULARTF";
    static constexpr char EULA_RESOURCE[] = ":/EULARTF";

    // Shows the dialog modally without an owner; true exactly when the user
    // pressed "I Agree". Disagree, Escape and the close box all say no.
    static bool Accepted();

    TfrmEula();

    QLabel* Title_lbl = nullptr;
    QTextEdit* Eula_red = nullptr;
    QWidget* Buttons_pnl = nullptr;
    QPushButton* Agree_btn = nullptr;
    QPushButton* Disagree_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    // Makes the dialog fit the work area of its screen, centred there.
    void FitToScreen();
};

// True when the stored agreement flag says the user agreed (any non-zero
// integer). A missing store or value means no; a value of the wrong kind is
// shown in the standard error box and also means no.
bool IsEulaAccepted();

// Stores the flag as 1 or 0. A store that cannot be opened or written keeps
// the answer for this run only, without a word.
void SaveEulaAccepted(bool AValue);

// The gate before the main window: true to go on. When the flag is not set
// it shows the agreement and stores the user's yes; a no writes nothing.
bool PassAgreementGate();
