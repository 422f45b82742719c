#include "HamlibModels.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <mutex>

namespace ombrel {

namespace {

int SwallowDebugOutput(enum rig_debug_level_e, rig_ptr_t, const char*, va_list)
{
    return 0;
}

HamlibPortKind PortKindOf(rig_port_t type)
{
    switch (type) {
    case RIG_PORT_SERIAL:
        return HamlibPortKind::Serial;
    case RIG_PORT_NETWORK:
    case RIG_PORT_UDP_NETWORK:
        return HamlibPortKind::Network;
    default:
        return HamlibPortKind::Other;
    }
}

HamlibModel ModelOf(const rig_caps& caps)
{
    HamlibModel model;
    model.number = static_cast<qint32>(caps.rig_model);
    model.manufacturer = QString::fromUtf8(caps.mfg_name ? caps.mfg_name : "").trimmed();
    model.model = QString::fromUtf8(caps.model_name ? caps.model_name : "").trimmed();
    model.portKind = PortKindOf(caps.port_type);
    return model;
}

int CollectModel(const rig_caps* caps, rig_ptr_t data)
{
    if (caps)
        static_cast<std::vector<HamlibModel>*>(data)->push_back(ModelOf(*caps));
    return 1; // go on
}

} // namespace

QString HamlibModel::displayName() const
{
    if (manufacturer.isEmpty())
        return model;
    return manufacturer + u' ' + model;
}

void EnsureHamlibReady()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Hamlib's rig_open sets the C library's number format to "C" for
        // its own parsing and then restores the name it saved, which that
        // very change has freed unless the format already was "C" (Qt's
        // start takes the user's). Qt formats numbers itself, so the C
        // library's format stays "C" for good.
        std::setlocale(LC_NUMERIC, "C");
        rig_set_debug(RIG_DEBUG_NONE);
        rig_set_debug_callback(SwallowDebugOutput, nullptr);
        rig_load_all_backends();
    });
}

std::vector<HamlibModel> HamlibModels()
{
    EnsureHamlibReady();
    std::vector<HamlibModel> models;
    rig_list_foreach(CollectModel, &models);
    std::sort(models.begin(), models.end(), [](const HamlibModel& a, const HamlibModel& b) {
        if (const int byMaker = a.manufacturer.compare(b.manufacturer, Qt::CaseInsensitive))
            return byMaker < 0;
        if (const int byModel = a.model.compare(b.model, Qt::CaseInsensitive))
            return byModel < 0;
        return a.number < b.number;
    });
    return models;
}

std::optional<HamlibModel> FindHamlibModel(qint32 number)
{
    EnsureHamlibReady();
    if (number <= 0)
        return std::nullopt;
    const rig_caps* caps = rig_get_caps(static_cast<rig_model_t>(number));
    if (!caps)
        return std::nullopt;
    return ModelOf(*caps);
}

} // namespace ombrel
