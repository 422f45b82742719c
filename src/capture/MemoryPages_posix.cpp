// POSIX back-end of the memory hints: madvise(2), MADV_POPULATE_WRITE
// (Linux 5.14 on; older systems refuse it, and the pages then come as they
// are written) and MADV_DONTNEED.

#include "MemoryPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace ombrel {

namespace {

// The whole pages inside [data, data + bytes): false when there are none.
bool wholePages(void* data, std::size_t bytes, void*& first, std::size_t& length)
{
    static const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t pageBegin = (begin + pageBytes - 1) / pageBytes * pageBytes;
    const std::uintptr_t pageEnd = end / pageBytes * pageBytes;
    if (bytes == 0 || pageEnd <= pageBegin)
        return false;
    first = reinterpret_cast<void*>(pageBegin);
    length = pageEnd - pageBegin;
    return true;
}

} // namespace

void PrepareForWriting(void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    void* first;
    std::size_t length;
    if (wholePages(data, bytes, first, length))
        ::madvise(first, length, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReleasePages(void* data, std::size_t bytes)
{
    void* first;
    std::size_t length;
    if (wholePages(data, bytes, first, length))
        ::madvise(first, length, MADV_DONTNEED);
}

} // namespace ombrel
