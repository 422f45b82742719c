// The main window running on its own: polling and a capture started at
// launch, and the files another start of the program hands over.

#include "Tarnwick_U.h"

#include "LaunchLog.h"
#include "ScreenFit.h"

#include <QTimer>

void Tfrm_framework::StartAtLaunch(bool poll, bool capture)
{
    if (!poll && !capture)
        return;
    // Exactly Start Poller: a host that is no address gets the usual
    // message and the focus, and nothing else happens.
    bStartPollerClick();
    if (!capture || !m_station->state().polling)
        return;
    qCInfo(ombrel::lcLaunch) << "polling at launch; a capture begins at the first frequency";
    m_launchCapturePending = true;
    connect(m_station.get(), &ombrel::Station::stateChanged, this,
            &Tfrm_framework::BeginLaunchCaptureWhenReady);
    BeginLaunchCaptureWhenReady(m_station->state());
}

void Tfrm_framework::BeginLaunchCaptureWhenReady(const ombrel::StationState& state)
{
    if (!m_launchCapturePending)
        return;
    // The user stopped polling, or began a capture of their own: the
    // launch's capture is no longer wanted.
    if ((!state.polling && !state.reconnecting) || state.capturing) {
        m_launchCapturePending = false;
        disconnect(m_station.get(), &ombrel::Station::stateChanged, this,
                   &Tfrm_framework::BeginLaunchCaptureWhenReady);
        return;
    }
    // The file is named from the band: wait for the radio to tell it.
    if (state.frequencyHz <= 0 || !state.canBeginCapture)
        return;
    m_launchCapturePending = false;
    disconnect(m_station.get(), &ombrel::Station::stateChanged, this,
               &Tfrm_framework::BeginLaunchCaptureWhenReady);
    // Not from inside the station's own publishing.
    QTimer::singleShot(0, this, [this] {
        if (!m_station->state().canBeginCapture)
            return;
        seHowLong->interpretText();
        // Unattended runs last for days: unless the user chose otherwise,
        // a capture started at launch gets a file per UTC day.
        m_station->setDailyFiles(DailyFilesChosen(true));
        // No naming data: the name is the date and band alone, and Begin
        // Capture asks no question about it.
        m_station->bBeginCaptureClick(QString(), seHowLong->value());
        qCInfo(ombrel::lcLaunch) << "capture at launch:" << m_station->state().fileName;
    });
}

void Tfrm_framework::OpenFromAnotherStart(const QList<QByteArray>& ANativeNames)
{
    qCInfo(ombrel::lcLaunch) << "another start handed over" << ANativeNames.size() << "files";
    ombrel::BringForward(this);
    OpenCaptureFiles(ANativeNames);
}
