/*
 * Builds the text a user reads for a rig: its name, looked up in Hamlib by number at each call,
 * then the trimmed port if any.
 */
#include "HamlibRig.h"

#include "HamlibModels.h"

namespace ombrel {

QString HamlibRigName(const HamlibRig& rig)
{
    if (const std::optional<HamlibModel> model = FindHamlibModel(rig.model))
        return model->displayName();
    return QStringLiteral("Hamlib model %1").arg(rig.model);
}

QString HamlibRigDescription(const HamlibRig& rig)
{
    const QString name = HamlibRigName(rig);
    const QString port = rig.port.trimmed();
    return port.isEmpty() ? name : name + QStringLiteral(" on ") + port;
}

} // namespace ombrel
