#include "Registry.h"

#include "RegistryFile.h"
#include "RegistryFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace ombrel {

namespace {

[[noreturn]] void raise(const char* format, const QString& name)
{
    throw ERegistryException(QString::fromLatin1(format).arg(name).toStdString());
}

// "Software\Vendor\Name" from "\Software\Vendor\Name"; empty for a key the
// store does not hold or whose parts could not be file names.
QString RelativeKey(const QString& key)
{
    QString relative = key;
    while (relative.startsWith(u'\\'))
        relative.remove(0, 1);
    const QStringList parts = relative.split(u'\\');
    if (parts.size() != 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return QString();
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(u'/'))
            return QString();
        for (const QChar c : part) {
            if (c.unicode() < 0x20)
                return QString();
        }
    }
    return relative;
}

} // namespace

struct TRegistry::State
{
    bool open = false;
    bool writable = false;
    QString path;
    RegistryDocument doc;
    // Set when anything was written since the opening.
    QString firstWritten;
    bool dirty = false;
    // The bytes of a file that could not be parsed, kept beside the new one.
    std::optional<QByteArray> unreadable;
    RegistryLock lock;
};

TRegistry::TRegistry() : m(std::make_unique<State>()) {}

TRegistry::~TRegistry()
{
    try {
        CloseKey();
    } catch (const ERegistryException&) {
        // Only a caller of CloseKey can act on this.
    }
}

QString TRegistry::KeyFilePath(const QString& key)
{
    const QString relative = RelativeKey(key);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (relative.isEmpty() || config.isEmpty())
        return QString();
    const QStringList parts = relative.split(u'\\');
    return config + u'/' + parts[1] + u'/' + parts[2] + QStringLiteral(".reg");
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    CloseKey();
    const QString path = KeyFilePath(key);
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    if (ReadRegularFile(path, bytes) != FileRead::Read)
        return false;
    const QString section = QStringLiteral("HKEY_CURRENT_USER\\") + RelativeKey(key);
    std::optional<RegistryDocument> doc = RegistryDocument::parse(bytes, section);
    if (!doc || !doc->hasSection())
        return false;
    m->doc = std::move(*doc);
    m->path = path;
    m->open = true;
    m->writable = false;
    return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    CloseKey();
    const QString path = KeyFilePath(key);
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (canCreate && !QDir().mkpath(folder))
        return false;
    if (!m->lock.acquire(path + QStringLiteral(".lock")))
        return false;

    // A save cut off while it held the lock left the temporary file that
    // the lock names; that one goes, and no look-alike a person made.
    m->lock.removeLeftover();

    // Read under the lock, so that what is written back holds every value
    // another copy saved before.
    // A settings file that is a link (as dotfile managers make them) stays
    // one: the new copy is written beside the file it points to and renamed
    // over that.
    const QString target = FollowLinks(path);
    const QString section = QStringLiteral("HKEY_CURRENT_USER\\") + RelativeKey(key);
    RegistryDocument doc;
    std::optional<QByteArray> unreadable;
    QByteArray bytes;
    const FileRead read = target.isEmpty() ? FileRead::Refused : ReadRegularFile(target, bytes);
    // The rename would replace a file the user marked read-only, or a
    // superuser would write into a folder so marked: such a key cannot be
    // opened for writing.
    if (read != FileRead::Refused && (!MayWrite(QFileInfo(target).absolutePath()) ||
                                      (read == FileRead::Read && !MayWrite(target)))) {
        m->lock.release();
        return false;
    }
    switch (read) {
    case FileRead::Missing:
        break;
    case FileRead::Refused:
        // Not a file this store may read, so not one it may replace.
        m->lock.release();
        return false;
    case FileRead::Read:
        if (std::optional<RegistryDocument> parsed = RegistryDocument::parse(bytes, section))
            doc = std::move(*parsed);
        else
            unreadable = bytes;
        break;
    }
    if (!canCreate && (unreadable || !doc.hasSection())) {
        m->lock.release();
        return false;
    }
    doc.setSection(section);
    m->doc = std::move(doc);
    m->unreadable = std::move(unreadable);
    m->path = target;
    m->open = true;
    m->writable = true;
    m->dirty = false;
    m->firstWritten.clear();
    return true;
}

void TRegistry::CloseKey()
{
    if (!m->open)
        return;
    const bool commit = m->writable && m->dirty;
    const QString path = m->path;
    const QString firstWritten = m->firstWritten;
    const QByteArray bytes = commit ? m->doc.serialize() : QByteArray();
    const std::optional<QByteArray> unreadable = m->unreadable;

    bool ok = true;
    if (commit) {
        QString error;
        // What a person wrote into a file that no longer parses is kept
        // beside the new one, never dropped.
        if (unreadable)
            ok = ReplaceFileAtomically(path + QStringLiteral(".bad"), *unreadable, m->lock, error);
        ok = ok && ReplaceFileAtomically(path, bytes, m->lock, error);
    }
    m->lock.release();
    m->open = false;
    m->writable = false;
    m->dirty = false;
    m->unreadable.reset();
    m->doc = RegistryDocument();
    if (!ok)
        raise("Failed to set data for '%1'", firstWritten);
}

bool TRegistry::ValueExists(const QString& name) const
{
    return m->open && m->doc.find(name) != nullptr;
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!m->open)
        raise("Failed to get data for '%1'", name);
    const RegValue* value = m->doc.find(name);
    if (!value)
        return QString();
    if (value->kind != RegValueKind::String && value->kind != RegValueKind::ExpandString)
        raise("Invalid data type for '%1'", name);
    return value->text;
}

qint32 TRegistry::ReadInteger(const QString& name) const
{
    const RegValue* value = m->open ? m->doc.find(name) : nullptr;
    if (!value)
        raise("Failed to get data for '%1'", name);
    if (value->kind != RegValueKind::Dword)
        raise("Invalid data type for '%1'", name);
    return static_cast<qint32>(value->number);
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

void TRegistry::write(const QString& name, const RegValue& value)
{
    if (!m->open || !m->writable)
        raise("Failed to set data for '%1'", name);
    if (m->firstWritten.isEmpty())
        m->firstWritten = name;
    m->doc.set(name, value);
    m->dirty = true;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    write(name, {RegValueKind::String, value, 0});
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    write(name, {RegValueKind::ExpandString, value, 0});
}

void TRegistry::WriteInteger(const QString& name, qint32 value)
{
    write(name, {RegValueKind::Dword, QString(), static_cast<quint32>(value)});
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

} // namespace ombrel
