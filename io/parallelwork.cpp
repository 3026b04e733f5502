#include "io/parallelwork.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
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

void runInOrder(int count, int threads, int window, const std::function<void(int)> &make,
                const std::function<bool(int)> &take)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> made(size_t(count), false);
    int next = 0; // the next to make
    int handed = 0; // those taken so far
    bool stopped = false;
    const auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopped || next >= count || next < handed + window; });
            if (stopped || next >= count)
                return;
            const int i = next++;
            lock.unlock();
            make(i);
            lock.lock();
            made[size_t(i)] = true;
            changed.notify_all();
        }
    };
    std::vector<std::future<void>> running;
    for (int i = 0; i < qMin(count, threads); ++i)
        running.push_back(std::async(std::launch::async, work));
    for (int i = 0; i < count; ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return bool(made[size_t(i)]); });
        }
        const bool goOn = take(i);
        std::lock_guard<std::mutex> lock(mutex);
        handed = i + 1;
        stopped = !goOn;
        changed.notify_all();
        if (stopped)
            break;
    }
    for (std::future<void> &thread : running)
        thread.get();
}

StreamStatus runBeside(const std::function<void()> &here,
                       const std::vector<std::function<void()>> &beside)
{
    std::vector<std::future<void>> running;
    for (const std::function<void()> &task : beside)
        running.push_back(std::async(std::launch::async, task));
    here();
    for (std::future<void> &task : running)
        task.get();
    return StreamStatus::Ok;
}
