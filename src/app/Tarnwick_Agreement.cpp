// The main window's Help item that shows the agreement again. Agreeing
// changes nothing; declining withdraws the agreement and ends the program
// through the orderly shutdown, so a running capture is closed whole and the
// settings are saved.

#include "Tarnwick_U.h"

#include "EulaForm.h"

void Tfrm_framework::MenuHelpEulaClick()
{
    if (TfrmEula::Accepted())
        return;
    SaveEulaAccepted(false);
    ComsClose();
}
