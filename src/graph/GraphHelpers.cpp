#include "GraphHelpers.h"

#include <algorithm>

namespace ombrel {

TGraphHelpers& TGraphHelpers::Instance()
{
    static TGraphHelpers helpers(
        std::min(std::max(std::thread::hardware_concurrency(), 1u) - 1, 3u));
    return helpers;
}

TGraphHelpers::TGraphHelpers(unsigned helpers)
{
    try {
        for (unsigned k = 0; k < helpers; ++k) {
            m_threads.emplace_back([this] { Serve(); });
        }
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the calling thread does the rest.
    }
}

TGraphHelpers::~TGraphHelpers()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

// A share is counted busy before it is taken, so that the caller, once no
// share is left to take, sees every share still being worked on.
void TGraphHelpers::TakeShares(TJob& job)
{
    for (;;) {
        job.Busy.fetch_add(1);
        const std::size_t k = job.Next.fetch_add(1);
        if (k >= job.Count) {
            job.Busy.fetch_sub(1);
            return;
        }
        try {
            (*job.Share)(k);
        } catch (...) {
            std::lock_guard<std::mutex> lock(job.ErrorLock);
            if (!job.Error) {
                job.Error = std::current_exception();
            }
        }
        job.Busy.fetch_sub(1);
    }
}

void TGraphHelpers::Serve()
{
    unsigned long long seen = 0;
    for (;;) {
        std::shared_ptr<TJob> job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop) {
                return;
            }
            seen = m_generation;
            job = m_job;
        }
        // A job already finished has no share left: its shares are never
        // touched again, though the job itself is kept alive here.
        if (job) {
            TakeShares(*job);
        }
    }
}

void TGraphHelpers::Run(std::size_t count, const std::function<void(std::size_t)>& share,
                        const std::function<void()>& alongside)
{
    auto job = std::make_shared<TJob>();
    job->Count = count;
    job->Share = &share;
    if (!m_threads.empty() && count > 1) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_job = job;
            ++m_generation;
        }
        m_wake.notify_all();
    }
    try {
        alongside();
    } catch (...) {
        // Nothing more is handed out; the shares begun end before the throw.
        job->Next.store(count);
        while (job->Busy.load() != 0) {
            std::this_thread::yield();
        }
        throw;
    }
    TakeShares(*job);
    while (job->Busy.load() != 0) {
        std::this_thread::yield();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_job == job) {
            m_job.reset();
        }
    }
    if (job->Error) {
        std::rethrow_exception(job->Error);
    }
}

} // namespace ombrel
