#pragma once
// While alive, files of the process may not grow past the given size: the
// kernel then refuses writes the way a full disk does, including the partial
// write of a line that crosses the limit, and reports "File too large"
// instead of raising SIGXFSZ.

#include <csignal>
#include <sys/resource.h>

namespace ombrel::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace ombrel::test
