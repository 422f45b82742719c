#pragma once
// The road of radio text from the receive buffer to the reading, as the
// main window walks it, for the fuzz targets: chunks appended to the buffer
// and cut into replies, the stored replies cleaned and read as numbers, the
// high-resolution reading summed by the integrator. Every step checks what
// its caller relies on and aborts on a broken promise, so libFuzzer reports
// a wrong result as well as a crash.

#include "FuzzRequire.h"
#include "Integrator.h"
#include "Numbers.h"
#include "RadioProtocol.h"
#include "ReplyCleaner.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ombrel::fuzz {

// Chunk lengths from a seed byte: 0 gives the stream whole, n gives
// pseudo-random lengths of 1 to n bytes (1: one byte at a time).
class ChunkLengths
{
public:
    explicit ChunkLengths(std::uint8_t seed) : m_limit(seed), m_state(seed * 2654435761u + 1) {}
    std::size_t next(std::size_t left)
    {
        if (m_limit == 0)
            return left;
        m_state = m_state * 1664525u + 1013904223u;
        const std::size_t n = 1 + (m_state >> 16) % m_limit;
        return n < left ? n : left;
    }

private:
    std::uint32_t m_limit;
    std::uint32_t m_state;
};

inline bool OnlyWireText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 128 && c != QChar(QChar::ReplacementCharacter))
            return false;
    return true;
}

inline bool OnlySignedDigits(const QString& text)
{
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'+' && c != u'-')
            return false;
    return true;
}

struct ReplyFields
{
    QString buffer;
    qint64 freqHz = 0;
    QString smh;
    QString sm;
    // The newest SMH reply received; `smh` is emptied by the poller tick
    // that shows it, as the window's field is.
    QString lastSmh;
};

// What a stream leaves behind, however it was cut.
inline bool SameOutcome(const ReplyFields& a, const ReplyFields& b)
{
    return a.buffer == b.buffer && a.freqHz == b.freqHz && a.sm == b.sm && a.lastSmh == b.lastSmh;
}

// One data event: the bytes become text, join the buffer and are cut.
inline void ReceiveBytes(ReplyFields& f, const QByteArray& bytes)
{
    const QString text = WireBytesToText(bytes);
    Require(text.size() == bytes.size() && OnlyWireText(text), "one 7-bit character per byte");
    f.buffer += text;
    ParseNetworkBuffer(f.buffer, f.freqHz, f.smh, f.sm);
    Require(!f.buffer.contains(u';'), "no complete reply is left in the buffer");
    Require(f.buffer.size() <= RECEIVE_BUFFER_LIMIT, "the receive buffer stays bounded");
    Require(f.smh.isEmpty() || (f.smh.endsWith(u';') && f.smh.contains(u"SMH")),
            "the SMH reply is whole");
    Require(f.sm.isEmpty() || (f.sm.endsWith(u';') && f.sm.contains(u"SM")),
            "the SM reply is whole");
    if (!f.smh.isEmpty())
        f.lastSmh = f.smh;
}

// One poller tick over the stored replies, then the integrator's period
// end every few readings, as the timers would.
class PollerTick
{
public:
    void run(ReplyFields& f)
    {
        const QString sm = cleaner().clean(f.sm);
        Require(OnlySignedDigits(sm), "the cleaned SM reply holds only digits and signs");
        static_cast<void>(ParseInt32(sm)); // the bar's value
        const QString smh = cleaner().clean(f.smh);
        Require(OnlySignedDigits(smh), "the cleaned SMH reply holds only digits and signs");
        f.smh.clear();
        if (smh.isEmpty())
            return;
        if (const auto dbm = ParseInt32(smh))
            Require(SUnitText(*dbm).endsWith(u" dBm)"), "S-unit text");
        m_integrator.addReading(smh, m_locale);
        m_integrator.checkCeiling();
        if (++m_readings % 7 == 0)
            m_integrator.closePeriod(m_locale);
    }

private:
    // The window compiles the pattern once for its lifetime; so does the
    // fuzzing process (and the compile would cost more than the input).
    static const ReplyCleaner& cleaner()
    {
        static const ReplyCleaner compiled;
        return compiled;
    }

    TIntegrator m_integrator;
    QLocale m_locale = QLocale::c();
    unsigned m_readings = 0;
};

} // namespace ombrel::fuzz
