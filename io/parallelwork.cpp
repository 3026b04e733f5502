#include "io/parallelwork.h"

#include <QThread>

#include <chrono>
#include <future>
#include <vector>

int workerThreads(int mostThreads)
{
    return qBound(1, QThread::idealThreadCount(), mostThreads);
}

void runInParallel(int count, int threads, const std::function<void(int)> &part,
                   SharedProgress &shared, const Progress &progress)
{
    std::atomic<int> next { 0 };
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            part(i);
    };
    std::vector<std::future<void>> running;
    for (int i = 0; i < qMin(count, threads); ++i)
        running.push_back(std::async(std::launch::async, work));
    // Often enough that a window stays alive and its Cancel is taken during a short job too.
    constexpr std::chrono::milliseconds ProgressInterval(5);
    for (std::future<void> &thread : running) {
        while (progress && !shared.stop
               && thread.wait_for(ProgressInterval) != std::future_status::ready) {
            if (!progress(shared.done))
                shared.stop = true;
        }
        thread.get();
    }
}
