#pragma once
// TRegistry: the per-user settings key, standing in for the Windows registry.
// A key "\Software\<Vendor>\<Name>" of the current user is the file
// "<Vendor>/<Name>.reg" under the user's generic config folder, in the
// registry editor's export text. A key opened for writing holds an advisory
// lock until it is closed and is then written back whole and atomically, so
// two running copies never leave a torn or mixed file. It reads and writes
// strings, expandable strings (read only, returned unexpanded), 32-bit
// integers and booleans, and raises ERegistryException with the registry's
// own texts.

#include <QString>

#include <memory>
#include <stdexcept>

namespace ombrel {

struct RegValue;

class ERegistryException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TRegistry
{
public:
    TRegistry();
    // Closes an open key; a failure to write it back is not reported here,
    // so call CloseKey to learn of it.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens an existing key for reading; false when it does not exist or
    // its file cannot be read or parsed, or is no regular file.
    bool OpenKeyReadOnly(const QString& key);
    // Opens the key for writing, creating it when canCreate; false when it
    // cannot be opened or created: its file is no regular file, or it or
    // its folder is marked read-only. A file that is a link is written
    // where the link points.
    bool OpenKey(const QString& key, bool canCreate);
    // Writes a key opened for writing back to its file when anything was
    // written; a failure raises "Failed to set data for '<name>'" with the
    // first value written since the opening, and leaves the old file.
    void CloseKey();

    bool ValueExists(const QString& name) const;
    // REG_SZ or REG_EXPAND_SZ; any other type raises "Invalid data type".
    QString ReadString(const QString& name) const;
    qint32 ReadInteger(const QString& name) const;
    // An integer value; any non-zero number is true.
    bool ReadBool(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, qint32 value);
    void WriteBool(const QString& name, bool value);

    // The file that holds the key, or empty for a key this store does not
    // hold (only "\Software\<Vendor>\<Name>" keys are held).
    static QString KeyFilePath(const QString& key);

private:
    void write(const QString& name, const RegValue& value);

    struct State;
    std::unique_ptr<State> m;
};

} // namespace ombrel
