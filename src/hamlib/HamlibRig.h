#pragma once
// Which rig to open through Hamlib and where: the model, the port (a serial
// device, or host:port for the network models) and, for serial ports, the
// baud rate. A plain value, as the settings store it.

#include <QString>
#include <QtGlobal>

namespace ombrel {

struct HamlibRig
{
    qint32 model = 0;
    QString port;
    qint32 baud = 0; // 0: the model's own default

    bool operator==(const HamlibRig&) const = default;
};

// What the user reads about it, for example "Icom IC-7300 on /dev/ttyUSB0"
// or "Hamlib model 99999" for a number Hamlib does not know.
QString HamlibRigName(const HamlibRig& rig);
QString HamlibRigDescription(const HamlibRig& rig);

} // namespace ombrel
