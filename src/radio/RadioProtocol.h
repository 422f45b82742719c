#pragma once
// The radio's text protocol as the logger speaks it: the command strings, the
// receive buffer that is cut into replies at ";", S-unit text, and the 7-bit
// wire conversion in both directions. No window, no socket, no thread: every
// routine here is plain and runs on whichever thread calls it.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace ombrel {

// Commands, each sent exactly as written.
inline constexpr char16_t CMD_CONNECT_INIT[] = u"K41;fa;";    // once per connection
inline constexpr char16_t CMD_SMETER[] = u"sm;";              // the bar reading
inline constexpr char16_t CMD_SMETER_HIGH_RES[] = u"smh;fa;"; // dBm reading and frequency

// Receive-buffer bound. Replies are about 15 characters and the radio answers
// a few of them a second, so an ordinary buffer never holds more than a few
// dozen characters between two ";". Only a flood of text with no ";" at all
// (a wrong device on the port, line noise) grows past RECEIVE_BUFFER_LIMIT;
// then the buffer keeps just its last RECEIVE_BUFFER_KEEP characters. Both
// sizes are hundreds of replies long, so the start of a real reply that is
// still waiting for its ";" is never cut, while memory stays bounded. The
// gap between the two sizes keeps the trimming rare during a flood.
inline constexpr qsizetype RECEIVE_BUFFER_LIMIT = 64 * 1024;
inline constexpr qsizetype RECEIVE_BUFFER_KEEP = 4 * 1024;

// Cuts `buffer` at every ";" and takes what matters from each complete reply,
// in order, later replies overwriting earlier ones:
// - a reply whose trimmed text starts with "FA" (any letter case) sets
//   `freqHz` to the signed 64-bit number after those two letters, when that
//   is a number; otherwise `freqHz` keeps its value;
// - else a reply whose last "SM" starts an "SMH" is stored whole (with its
//   ";") in `smhReply`;
// - else a reply containing "SM" is stored whole in `smReply`;
// - anything else is ignored.
// The text after the last ";" stays in `buffer` for the next chunk (subject
// to the bound above). A buffer without any ";" is left alone.
void ParseNetworkBuffer(QString& buffer, qint64& freqHz, QString& smhReply, QString& smReply);

// Applies the receive-buffer bound to a buffer that holds no ";" (part of
// ParseNetworkBuffer; exposed for the rare caller that collects text itself).
void BoundReceiveBuffer(QString& buffer);

// "S<n> (<dBm> dBm)" below -73 dBm (one S-unit per 6 dB, never below S0),
// "S9 (-73 dBm)" at -73, "S9+<dB over> (<dBm> dBm)" above it.
QString SUnitText(qint32 ADbm);

// Received bytes as text: bytes below 128 are their ASCII character, every
// other byte is U+FFFD.
QString WireBytesToText(const QByteArray& bytes);

// Text to send as bytes: characters up to 127 are their byte, every other
// character (a surrogate pair counts as one) becomes "?".
QByteArray WireTextToBytes(QStringView text);

} // namespace ombrel
