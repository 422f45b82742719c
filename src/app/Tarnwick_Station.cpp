// The main window as the station's view: the station's state rendered on
// the controls, the clicks that need the controls' values, and the
// station's prompts shown as the program's message boxes.

#include "Tarnwick_U.h"

#include "CaptureFileName.h"
#include "RunChoice.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

void Tfrm_framework::bBeginCaptureClick()
{
    // A value still being typed counts as committed, as it would once the
    // box lost the focus to the button.
    seHowLong->interpretText();
    Additionaldata->setText(ombrel::CutNamingData(Additionaldata->text()));
    // A capture begun by the button keeps one file unless the user chose a
    // file a day.
    m_station->setDailyFiles(DailyFilesChosen(false));
    m_station->bBeginCaptureClick(Additionaldata->text(), seHowLong->value());
}

bool Tfrm_framework::DailyFilesChosen(bool atLaunch)
{
    // A settings store that cannot be read leaves the designed choice: a
    // file a day for a capture started at launch, one file otherwise.
    try {
        return ombrel::DailyFilesFor(ombrel::LoadRunChoice(), atLaunch);
    } catch (const ombrel::ERegistryException& error) {
        ombrel::CurrentDialogs().plain(QString::fromUtf8(error.what()));
    }
    return atLaunch;
}

void Tfrm_framework::Clear_btnClick()
{
    if (m_station->Clear_btnClick())
        Additionaldata->clear();
}

void Tfrm_framework::RenderState(const ombrel::StationState& s)
{
    using State = ombrel::StationState;
    const State& was = m_rendered;
    OnLineLED->render(s.onLine, was.onLine, false);
    PollerLED->render(s.poller, was.poller, s.pollerFlashes != was.pollerFlashes);
    DataLED->render(s.data, was.data, s.dataFlashes != was.dataFlashes);
    const std::pair<QLabel*, QString State::*> texts[] = {
        {LastNetRequestLabel, &State::lastRequest},
        {LastIP, &State::lastHost},
        {LastPortlabel, &State::lastPort},
        {Label6, &State::clock},
        {SMeterBarCount, &State::sUnits},
        {lAverage, &State::average},
        {lRunningAverage, &State::runningAverage},
        {lAverageCount, &State::averageCount},
        {lAccumulatorTotal, &State::accumulatorTotal},
        {lNextReset, &State::nextReset},
        {lFileName, &State::fileName},
        {lWrittenData, &State::writtenRow}};
    for (const auto& [label, field] : texts)
        if (s.*field != was.*field)
            label->setText(s.*field);
    // A rig through Hamlib has no address or port of the K4's: the labels
    // name the rig and its port at each status text instead.
    if (m_radioChoice.kind == ombrel::RadioKind::Hamlib && s.lastRequest != was.lastRequest) {
        LastIP->setText(ombrel::HamlibRigName(m_radioChoice.rig));
        LastPortlabel->setText(m_radioChoice.rig.port);
    }
    if (s.rawReply != was.rawReply)
        lReturnedData->setText(s.rawReply);
    // QProgressBar ignores values outside its range, so the reading is
    // pulled to the nearer end first.
    if (s.bar && s.bar != was.bar)
        SMeterBar->setValue(std::clamp(*s.bar, SMeterBar->minimum(), SMeterBar->maximum()));
    bBeginCapture->setEnabled(s.canBeginCapture);
    bEndCapture->setEnabled(s.canEndCapture);
    // A mark needs a capture: only then is there a graph and a file to
    // keep it.
    MarkEvent_btn->setEnabled(s.capturing);
    MenuEditMarkEvent->setEnabled(s.capturing);
    // Naming data, Clear and the period wait while a capture runs.
    for (QWidget* control : std::initializer_list<QWidget*>{Additionaldata, Clear_btn, seHowLong})
        control->setEnabled(!s.capturing);
    m_rendered = s;
}

void Tfrm_framework::badHost(const QString& text)
{
    ombrel::CurrentDialogs().plain(text);
    FocusIfPossible(HostAddress);
}
