#pragma once
// While a SyncCalls lives, every fsync and fdatasync of the test program
// passes through it: it notes the folders that were synced and can make the
// calls fail the way a disk or a file system may, which no real test folder
// does on demand. Outside its life the calls go straight to the system.

#include <QString>
#include <sys/types.h>
#include <vector>

namespace ombrel::test {

// Names a file or folder independently of the path it was reached by.
struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// The identity of what path names; a zero FileId if it cannot be found.
FileId FileIdOf(const QString& path);

class SyncCalls
{
public:
    SyncCalls();
    ~SyncCalls();
    SyncCalls(const SyncCalls&) = delete;
    SyncCalls& operator=(const SyncCalls&) = delete;

    // The errno that fsync of a folder fails with; 0 lets the call through.
    int folderSyncError = 0;
    // The errno that fdatasync fails with; 0 lets the call through.
    int dataSyncError = 0;
    // Every folder fsync was called on, in order, whether it failed or not.
    std::vector<FileId> syncedFolders;
};

} // namespace ombrel::test
