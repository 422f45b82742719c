/*
 * Finds text such as the file version in a version block, a tree of nodes that each hold a header,
 * a key, a value and children. The block is read whole from a file, then walked by a
 * backslash-separated path, one child search per key. A text lookup takes two walks: the first
 * fetches the translation, which names the string table the second one searches. Offsets count
 * from the block's start throughout, and a missing or malformed node ends as an empty result.
 */
#include "AppVersion.h"

#include <QFile>

namespace ombrel {

namespace {

constexpr qsizetype HEADER_BYTES = 6; // wLength, wValueLength, wType
constexpr quint16 TYPE_TEXT = 1;
// A version block's lengths are 16-bit, so no genuine one is larger.
constexpr qint64 MAX_BLOCK_BYTES = 0xFFFF;

// Low byte first: bytes 34 12 (hex) give 0x1234. The caller must have checked that at + 1 lies
// inside the block.
quint16 Read16(QByteArrayView block, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(block[at]) |
                                (static_cast<quint8>(block[at + 1]) << 8));
}

// Rounds up to the next 32-bit boundary, counted from the block's start.
qsizetype Align4(qsizetype offset)
{
    // 38 becomes 41 and is cut to 40; 40 stays 40.
    return (offset + 3) & ~qsizetype{3};
}

struct Node
{
    // Just past the node's own bytes; padding before the next sibling is not included.
    qsizetype end = 0;
    QString key;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    qsizetype childrenBegin = 0;
    bool text = false;
};

// The node at start, which must lie wholly inside [start, limit).
std::optional<Node> ReadNode(QByteArrayView block, qsizetype start, qsizetype limit)
{
    if (limit - start < HEADER_BYTES)
        return std::nullopt;
    const qsizetype length = Read16(block, start);
    // The lower bound also keeps FindChild moving forward, as each step there advances by this
    // length.
    if (length < HEADER_BYTES || length > limit - start)
        return std::nullopt;
    Node node;
    node.end = start + length;
    const quint16 valueLength = Read16(block, start + 2);
    node.text = Read16(block, start + 4) == TYPE_TEXT;

    qsizetype at = start + HEADER_BYTES;
    for (;;) {
        if (node.end - at < 2)
            return std::nullopt; // the key runs past its node
        const quint16 unit = Read16(block, at);
        at += 2;
        if (unit == 0)
            break;
        node.key.append(QChar(unit));
    }

    // A text value counts 16-bit characters, a binary one bytes.
    const qsizetype valueBytes = node.text ? qsizetype{valueLength} * 2 : qsizetype{valueLength};
    // A node may end right after its key without padding; the clamp then gives an empty value
    // instead of a start beyond the end.
    node.valueBegin = std::min(Align4(at), node.end);
    if (valueBytes > node.end - node.valueBegin)
        return std::nullopt;
    node.valueEnd = node.valueBegin + valueBytes;
    node.childrenBegin = std::min(Align4(node.valueEnd), node.end);
    return node;
}

std::optional<Node> FindChild(QByteArrayView block, const Node& parent, QStringView key)
{
    qsizetype at = parent.childrenBegin;
    // Fewer bytes than a header are the padding after the last child.
    while (parent.end - at >= HEADER_BYTES) {
        const std::optional<Node> child = ReadNode(block, at, parent.end);
        // Without a valid length the next sibling cannot be located, so the search ends here.
        if (!child)
            return std::nullopt;
        if (child->key.compare(key, Qt::CaseInsensitive) == 0)
            return child;
        // Rounding up may pass the parent's end; the signed difference then turns negative and the
        // loop stops.
        at = Align4(child->end);
    }
    return std::nullopt;
}

} // namespace

QByteArray ReadVersionResource(const QString& path)
{
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.read(MAX_BLOCK_BYTES);
}

std::optional<VersionValue> QueryVersionValue(QByteArrayView block, QStringView subBlock)
{
    std::optional<Node> node = ReadNode(block, 0, block.size());
    if (!node || node->key != u"VS_VERSION_INFO")
        return std::nullopt;
    // Each key narrows the search to the children of the node found before it.
    for (const QStringView key : subBlock.split(u'\\', Qt::SkipEmptyParts)) {
        node = FindChild(block, *node, key);
        if (!node)
            return std::nullopt;
    }
    return VersionValue{block.sliced(node->valueBegin, node->valueEnd - node->valueBegin),
                        node->text};
}

QString VersionInfoFromBlock(QByteArrayView block, const QString& AIdent)
{
    const std::optional<VersionValue> translations =
        QueryVersionValue(block, u"\\VarFileInfo\\Translation");
    if (!translations || translations->bytes.size() < 4)
        return {};
    // Only the first translation counts, even when a later one has the name.
    const quint16 language = Read16(translations->bytes, 0);
    const quint16 codePage = Read16(translations->bytes, 2);
    // Language 0x0409 with code page 0x04B0 gives "040904B0".
    const QString table = QStringLiteral("%1%2")
                              .arg(language, 4, 16, QLatin1Char('0'))
                              .arg(codePage, 4, 16, QLatin1Char('0'))
                              .toUpper();

    const std::optional<VersionValue> found =
        QueryVersionValue(block, QStringLiteral("\\StringFileInfo\\") + table + u'\\' + AIdent);
    if (!found)
        return {};
    QString result;
    // Stops at the first null or the value's end, and ignores an odd last byte.
    for (qsizetype at = 0; at + 1 < found->bytes.size(); at += 2) {
        const quint16 unit = Read16(found->bytes, at);
        if (unit == 0)
            break;
        result.append(QChar(unit));
    }
    return result;
}

QString GetVersionInfo(const QString& AIdent)
{
    const QByteArray copy = ReadVersionResource();
    return VersionInfoFromBlock(copy, AIdent);
}

QString FileVersion()
{
    return GetVersionInfo(QStringLiteral("FileVersion"));
}

} // namespace ombrel
