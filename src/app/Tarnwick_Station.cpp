// The main window as the station's view: the station's state rendered on
// the controls, the clicks that need the controls' values, and the
// station's prompts shown as the program's message boxes.

#include "Tarnwick_U.h"

#include "Dialogs.h"
#include "K4Source.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// Naming data longer than this is cut in the edit box itself.
constexpr qsizetype NAMING_DATA_MAX_LENGTH = 25;
// The lamp shows blue this long so that the eye catches each flash.
constexpr int LAMP_FLASH_MS = 15;

// The first NAMING_DATA_MAX_LENGTH characters; a character that needs two
// UTF-16 units is not split in half.
QString CutNamingData(const QString& text)
{
    if (text.size() <= NAMING_DATA_MAX_LENGTH)
        return text;
    qsizetype length = NAMING_DATA_MAX_LENGTH;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

const QColor& LampColor(ombrel::Lamp lamp)
{
    switch (lamp) {
    case ombrel::Lamp::Lime:
        return LAMP_LIME;
    case ombrel::Lamp::Blue:
        return LAMP_BLUE;
    case ombrel::Lamp::Red:
        break;
    }
    return LAMP_RED;
}

void RenderText(QLabel& label, const QString& now, const QString& before)
{
    if (now != before)
        label.setText(now);
}

} // namespace

const ombrel::K4Telnet& Tfrm_framework::telnetClient() const
{
    return dynamic_cast<const ombrel::K4Source&>(m_station->source()).telnet();
}

void Tfrm_framework::bBeginCaptureClick()
{
    // A value still being typed counts as committed, as it would once the
    // box lost the focus to the button.
    seHowLong->interpretText();
    Additionaldata->setText(CutNamingData(Additionaldata->text()));
    m_station->bBeginCaptureClick(Additionaldata->text(), seHowLong->value());
}

void Tfrm_framework::Clear_btnClick()
{
    if (m_station->Clear_btnClick())
        Additionaldata->clear();
}

void Tfrm_framework::RenderLamp(TLed& lamp, ombrel::Lamp now, ombrel::Lamp before, bool flashed)
{
    // A flash ends in lime; a colour set after it in the same step ends it.
    if (flashed) {
        lamp.flash(LAMP_BLUE, LAMP_LIME, LAMP_FLASH_MS);
        if (now != ombrel::Lamp::Lime)
            lamp.setColor(LampColor(now));
    } else if (now != before) {
        lamp.setColor(LampColor(now));
    }
}

void Tfrm_framework::RenderState(const ombrel::StationState& s)
{
    const ombrel::StationState& was = m_rendered;
    RenderLamp(*OnLineLED, s.onLine, was.onLine, false);
    RenderLamp(*PollerLED, s.poller, was.poller, s.pollerFlashes != was.pollerFlashes);
    RenderLamp(*DataLED, s.data, was.data, s.dataFlashes != was.dataFlashes);
    RenderText(*LastNetRequestLabel, s.lastRequest, was.lastRequest);
    RenderText(*LastIP, s.lastHost, was.lastHost);
    RenderText(*LastPortlabel, s.lastPort, was.lastPort);
    RenderText(*Label6, s.clock, was.clock);
    // QProgressBar ignores values outside its range, so the reading is
    // pulled to the nearer end first.
    if (s.bar && s.bar != was.bar)
        SMeterBar->setValue(std::clamp(*s.bar, SMeterBar->minimum(), SMeterBar->maximum()));
    RenderText(*SMeterBarCount, s.sUnits, was.sUnits);
    if (s.rawReply != was.rawReply)
        lReturnedData->setText(s.rawReply);
    RenderText(*lAverage, s.average, was.average);
    RenderText(*lRunningAverage, s.runningAverage, was.runningAverage);
    RenderText(*lAverageCount, s.averageCount, was.averageCount);
    RenderText(*lAccumulatorTotal, s.accumulatorTotal, was.accumulatorTotal);
    RenderText(*lNextReset, s.nextReset, was.nextReset);
    RenderText(*lFileName, s.fileName, was.fileName);
    RenderText(*lWrittenData, s.writtenRow, was.writtenRow);
    if (s.canBeginCapture != was.canBeginCapture)
        bBeginCapture->setEnabled(s.canBeginCapture);
    if (s.canEndCapture != was.canEndCapture)
        bEndCapture->setEnabled(s.canEndCapture);
    // Naming data, Clear and the period wait while a capture runs.
    if (s.capturing != was.capturing)
        for (QWidget* control :
             {static_cast<QWidget*>(Additionaldata), static_cast<QWidget*>(Clear_btn),
              static_cast<QWidget*>(seHowLong)})
            control->setEnabled(!s.capturing);
    m_rendered = s;
}

void Tfrm_framework::plain(const QString& text)
{
    ombrel::CurrentDialogs().plain(text);
}

void Tfrm_framework::warning(const QString& text)
{
    ombrel::CurrentDialogs().warning(text);
}

void Tfrm_framework::information(const QString& text)
{
    ombrel::CurrentDialogs().information(text);
}

void Tfrm_framework::badHost(const QString& text)
{
    ombrel::CurrentDialogs().plain(text);
    FocusIfPossible(HostAddress);
}

bool Tfrm_framework::confirm(const QString& text)
{
    return ombrel::CurrentDialogs().confirm(text);
}

std::optional<QString> Tfrm_framework::inputQuery(const QString& title, const QString& prompt,
                                                  const QString& value)
{
    return ombrel::CurrentDialogs().inputQuery(title, prompt, value);
}
