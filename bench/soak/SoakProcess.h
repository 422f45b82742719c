#pragma once
// What the soak watches of its own process: threads (/proc/self/task), open
// descriptors (/proc/self/fd) and resident memory (/proc/self/statm).

#include <QDir>
#include <QFile>
#include <QString>
#include <QThreadPool>

#include <cstdio>
#include <unistd.h>

namespace soak {

struct ProcessFigures
{
    int threads = 0;       // the program's own
    int pooledThreads = 0; // Qt's idle pool workers, which end after 30 s
    int descriptors = 0;
    double residentMb = 0;
};

inline int CountEntries(const char* folder)
{
    return static_cast<int>(QDir(QString::fromLatin1(folder))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                .size());
}

inline ProcessFigures Measure()
{
    // Qt's pool threads idle for 30 s after painting; they are not the
    // program's. The global pool's are ended before counting, those of
    // Qt's own pools are counted apart.
    QThreadPool::globalInstance()->waitForDone(1000);
    ProcessFigures figures;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // ended while the folder was read
        const bool pooled = comm.readAll().trimmed() == QByteArrayLiteral("Thread (pooled)");
        ++(pooled ? figures.pooledThreads : figures.threads);
    }
    figures.descriptors = CountEntries("/proc/self/fd");
    long long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    figures.residentMb = static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    return figures;
}

inline void Print(const char* when, const ProcessFigures& f)
{
    std::printf("  %-28s threads %3d (+%d Qt pool)  descriptors %3d  RSS %7.1f MB\n", when,
                f.threads, f.pooledThreads, f.descriptors, f.residentMb);
    std::fflush(stdout);
}

} // namespace soak
