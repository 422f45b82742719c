// The main window's Help items that tell the user what the program is.

#include "Tarnwick_U.h"

#include "Ack_U.h"

void Tfrm_framework::MenuHelpAckClick()
{
    Tfrm_Ack::ShowAck(this);
}
