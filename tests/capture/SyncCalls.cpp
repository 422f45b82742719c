#include "SyncCalls.h"

#include <QFile>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace ombrel::test {
namespace {

SyncCalls* active = nullptr;

using SyncFunction = int (*)(int);

// The C library's own function, found behind the definitions below.
SyncFunction systemFunction(const char* name)
{
    return reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, name));
}

} // namespace

FileId FileIdOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

SyncCalls::SyncCalls()
{
    active = this;
}

SyncCalls::~SyncCalls()
{
    active = nullptr;
}

} // namespace ombrel::test

using ombrel::test::active;

// These stand in for the C library's functions in the whole test program.
extern "C" int fsync(int fd)
{
    static const auto system = ombrel::test::systemFunction("fsync");
    struct stat st;
    if (active && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        active->syncedFolders.push_back({st.st_dev, st.st_ino});
        if (active->folderSyncError != 0) {
            errno = active->folderSyncError;
            return -1;
        }
    }
    return system(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto system = ombrel::test::systemFunction("fdatasync");
    if (active && active->dataSyncError != 0) {
        errno = active->dataSyncError;
        return -1;
    }
    return system(fd);
}
