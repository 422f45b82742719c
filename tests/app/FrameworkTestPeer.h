#pragma once
// Test access to the main window's station: its inner state and the telnet
// client's event handlers of its radio source, so that tests can raise an
// event from a thread of their choice (as the client's reader thread does)
// and read the fields the station keeps to itself, and a seam that keeps
// capture files out of the build's folders.

#include "K4Source.h"
#include "StationTestPeer.h"
#include "Tarnwick_U.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class FrameworkTestPeer : public StationTestPeer
{
public:
    explicit FrameworkTestPeer(Tfrm_framework& window)
        : StationTestPeer(window.station()), w(window)
    {}

    const ombrel::TGraphSpan& span() const { return w.m_spanButtons->span(); }

private:
    Tfrm_framework& w;
};
