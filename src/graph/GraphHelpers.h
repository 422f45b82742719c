#pragma once
// TGraphHelpers: a few threads, started once, that help the calling thread
// through the shares of one long scan. The caller takes shares too and
// waits only for shares a helper has begun, never for a helper the system
// has not run yet: on a busy machine the scan costs about what one thread
// alone would.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrel {

class TGraphHelpers
{
public:
    // The helpers of the program: one fewer than the cores, at most three.
    static TGraphHelpers& Instance();

    explicit TGraphHelpers(unsigned helpers);
    ~TGraphHelpers();
    TGraphHelpers(const TGraphHelpers&) = delete;
    TGraphHelpers& operator=(const TGraphHelpers&) = delete;

    unsigned Count() const { return static_cast<unsigned>(m_threads.size()); }

    // Calls share(k) once for every k in [0, count), on the calling thread
    // and on helpers, after alongside() on the calling thread; returns when
    // all are done. An exception from a share is thrown here.
    void Run(std::size_t count, const std::function<void(std::size_t)>& share,
             const std::function<void()>& alongside);

private:
    struct TJob
    {
        std::size_t Count = 0;
        const std::function<void(std::size_t)>* Share = nullptr;
        std::atomic<std::size_t> Next{0};
        std::atomic<int> Busy{0};
        std::mutex ErrorLock;
        std::exception_ptr Error;
    };

    static void TakeShares(TJob& job);
    void Serve();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::shared_ptr<TJob> m_job;
    unsigned long long m_generation = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace ombrel
