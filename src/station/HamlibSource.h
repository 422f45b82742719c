#pragma once
// HamlibSource: a rig through Hamlib as a RadioSource. Every query of the
// poll asks the Hamlib link for one reading (strength and frequency), so
// the rig is read once a second; the bar is the last reading on the K4
// bar's scale, the high-resolution reading its level in dBm with the text
// Hamlib gave. The link's worker thread and hand-over are the link's; this
// only translates. It needs no IP address: the rig's port is its own.

#include "HamlibLink.h"
#include "HamlibRig.h"
#include "RadioSource.h"

namespace ombrel {

class HamlibSource final : public RadioSource
{
public:
    void setRig(const HamlibRig& rig) { m_rig = rig; }
    const HamlibRig& rig() const { return m_rig; }

    void setEvents(Events events) override;
    void open(const RadioEndpoint& endpoint) override;
    void close() override { m_link.close(); }
    bool isOpen() const override { return m_link.isOpen(); }
    bool query(RadioQuery query) override;
    void resetReadings() override { m_link.forgetReadings(); }
    RadioReadings takeReadings() override;
    qint64 frequencyHz() const override { return m_link.frequencyHz(); }
    bool needsHostAddress() const override { return false; }
    std::optional<QString> connectFailedText(const std::exception& error) const override;

    const HamlibLink& link() const { return m_link; }

private:
    HamlibRig m_rig;
    HamlibLink m_link;
};

} // namespace ombrel
