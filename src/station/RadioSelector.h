#pragma once
// RadioSelector: the radio source the station holds when the user may
// choose the radio: the K4 over its network port or a rig through Hamlib.
// It passes every call to the chosen one; the choice changes only while
// no link is open, so a link is always closed by the source that opened it.

#include "HamlibSource.h"
#include "RadioSource.h"

#include <memory>

namespace ombrel {

class RadioSelector final : public RadioSource
{
public:
    explicit RadioSelector(std::unique_ptr<RadioSource> k4);

    // Closes an open link first (raising its events).
    void chooseK4();
    void chooseHamlib(const HamlibRig& rig);
    bool hamlibChosen() const { return m_active == &m_hamlib; }
    RadioSource& k4() { return *m_k4; }
    HamlibSource& hamlib() { return m_hamlib; }

    void setEvents(Events events) override;
    void open(const RadioEndpoint& endpoint) override { m_active->open(endpoint); }
    void close() override { m_active->close(); }
    bool isOpen() const override { return m_active->isOpen(); }
    bool query(RadioQuery query) override { return m_active->query(query); }
    void resetReadings() override { m_active->resetReadings(); }
    RadioReadings takeReadings() override { return m_active->takeReadings(); }
    qint64 frequencyHz() const override { return m_active->frequencyHz(); }
    bool needsHostAddress() const override { return m_active->needsHostAddress(); }
    std::optional<QString> connectFailedText(const std::exception& error) const override
    {
        return m_active->connectFailedText(error);
    }

private:
    void choose(RadioSource& source);

    std::unique_ptr<RadioSource> m_k4;
    HamlibSource m_hamlib;
    RadioSource* m_active;
};

} // namespace ombrel
