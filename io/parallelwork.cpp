#include "io/parallelwork.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> configuredLimit { 0 }; // 0: the cores
std::atomic<int> working { 0 }; // helpers, and the threads that run a job and take part in it
thread_local bool countedHere = false; // this thread is among those working

// The first failure of a job's parts or helpers.
class Failure
{
public:
    void record(const StreamStatus &status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failed) {
            first = status;
            failed = true;
        }
    }
    bool happened() const { return failed; }
    StreamStatus status() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return failed ? first : StreamStatus();
    }

private:
    mutable std::mutex mutex;
    StreamStatus first;
    std::atomic<bool> failed { false };
};

// The status of the exception being handled.
StreamStatus caughtFailure()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return { StreamStatus::OutOfResources, ENOMEM };
    } catch (const std::system_error &error) {
        return { StreamStatus::OutOfResources, error.code().value() };
    } catch (...) {
        return { StreamStatus::OutOfResources, 0 };
    }
}

// Runs work; false, with the failure recorded, when it throws.
bool guarded(const std::function<void()> &work, Failure &failure)
{
    try {
        work();
        return true;
    } catch (...) {
        failure.record(caughtFailure());
        return false;
    }
}

// Counts this thread among those working for the scope of a job it takes part in, unless it is
// counted already (a helper, or a job nested in another of this thread's).
class TakingPart
{
public:
    TakingPart() : joined(!countedHere)
    {
        if (joined) {
            ++working;
            countedHere = true;
        }
    }
    ~TakingPart()
    {
        if (joined) {
            --working;
            countedHere = false;
        }
    }
    TakingPart(const TakingPart &) = delete;
    TakingPart &operator=(const TakingPart &) = delete;

private:
    const bool joined;
};

// Takes up to wanted of the places the limit leaves free.
int reservePlaces(int wanted)
{
    int now = working.load();
    for (;;) {
        const int granted = qBound(0, threadLimit() - now, wanted);
        if (granted == 0 || working.compare_exchange_weak(now, now + granted))
            return granted;
    }
}

// The helpers of one job, each running loop in a place of its own; all have ended before the
// job returns. One that cannot start is the job's failure, and no more are started after it.
class Helpers
{
public:
    Helpers(int wanted, const std::function<void()> &loop, Failure &failure)
        : loop(loop), failure(failure)
    {
        const int granted = reservePlaces(qMax(0, wanted));
        running = granted;
        for (int i = 0; i < granted; ++i) {
            try {
                if (i == 0)
                    threads.reserve(size_t(granted));
                threads.emplace_back([this] { work(); });
            } catch (...) {
                failure.record(caughtFailure());
                working -= granted - i;
                std::lock_guard<std::mutex> lock(mutex);
                running -= granted - i;
                break;
            }
        }
    }
    ~Helpers() { join(); }
    Helpers(const Helpers &) = delete;
    Helpers &operator=(const Helpers &) = delete;

    int count() const { return int(threads.size()); }
    void join()
    {
        for (std::thread &thread : threads) {
            if (thread.joinable())
                thread.join();
        }
    }
    // True once every helper has ended; waits at most interval for it.
    bool waitFor(std::chrono::milliseconds interval)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return ended.wait_for(lock, interval, [this] { return running == 0; });
    }

private:
    void work()
    {
        countedHere = true;
        guarded(loop, failure);
        --working;
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_all();
    }

    const std::function<void()> &loop;
    Failure &failure;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// Often enough that a window stays alive and its Cancel is taken during a short job too.
constexpr std::chrono::milliseconds ProgressInterval(5);

} // namespace

int threadLimit()
{
    const int limit = configuredLimit;
    return limit > 0 ? limit : qMax(1, QThread::idealThreadCount());
}

void limitThreads(int limit)
{
    configuredLimit = qMax(1, limit);
}

int workerThreads(int mostThreads)
{
    return qBound(1, threadLimit(), mostThreads);
}

StreamStatus runInParallel(int count, int threads, const std::function<void(int)> &part,
                           SharedProgress &shared, const Progress &progress)
{
    Failure failure;
    std::atomic<int> next { 0 };
    const auto runParts = [&](const std::function<void()> &before) {
        for (int i = next++; i < count && !failure.happened(); i = next++) {
            if (before)
                before();
            if (!guarded([&] { part(i); }, failure))
                shared.stop = true;
        }
    };
    const std::function<void()> parts = [&] { runParts({}); };
    const auto tell = [&] {
        if (!shared.stop && !progress(shared.done))
            shared.stop = true;
    };
    if (progress) {
        // This thread only watches, so that progress is told in time however long a part is.
        Helpers helpers(qMin(count, threads), parts, failure);
        while (helpers.count() > 0 && !helpers.waitFor(ProgressInterval))
            tell();
        if (helpers.count() == 0 && !failure.happened()) {
            const TakingPart here;
            runParts(tell);
        }
    } else {
        const TakingPart here;
        Helpers helpers(qMin(count, threads) - 1, parts, failure);
        if (!failure.happened())
            parts();
    }
    if (failure.happened())
        shared.stop = true;
    return failure.status();
}

StreamStatus runInOrder(int count, int threads, int window, const std::function<void(int)> &make,
                        const std::function<bool(int)> &take)
{
    Failure failure;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> made(size_t(count), false);
    int next = 0; // the next to make
    int handed = 0; // those taken so far
    bool stopped = false;
    // Makes part i, the lock held before and after; false when it failed, which stops the job.
    const auto makePart = [&](int i, std::unique_lock<std::mutex> &lock) {
        lock.unlock();
        const bool madeIt = guarded([&] { make(i); }, failure);
        lock.lock();
        made[size_t(i)] = madeIt;
        stopped = stopped || !madeIt;
        changed.notify_all();
        return madeIt;
    };
    const std::function<void()> helping = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopped || next >= count || next < handed + window; });
            if (stopped || next >= count || !makePart(next++, lock))
                return;
        }
    };
    const TakingPart here;
    Helpers helpers(qMin(count - 1, threads), helping, failure);
    std::unique_lock<std::mutex> lock(mutex);
    stopped = failure.happened();
    for (int i = 0; i < count && !stopped; ++i) {
        changed.wait(lock, [&] { return stopped || made[size_t(i)] || next == i; });
        // No helper has taken it yet, or there is none: this thread makes it rather than wait.
        if (!stopped && !made[size_t(i)])
            makePart(next++, lock);
        if (stopped)
            break;
        lock.unlock();
        bool goOn = false;
        guarded([&] { goOn = take(i); }, failure);
        lock.lock();
        handed = i + 1;
        stopped = stopped || !goOn;
        changed.notify_all();
    }
    // Helpers waiting for room in the window end now.
    stopped = true;
    changed.notify_all();
    lock.unlock();
    helpers.join();
    return failure.status();
}

StreamStatus runBeside(const std::function<void()> &here,
                       const std::vector<std::function<void()>> &beside)
{
    Failure failure;
    std::atomic<size_t> next { 0 };
    const std::function<void()> tasks = [&] {
        for (size_t i = next++; i < beside.size() && !failure.happened(); i = next++)
            guarded(beside[i], failure);
    };
    const TakingPart taking;
    Helpers helpers(int(beside.size()), tasks, failure);
    if (!failure.happened() && guarded(here, failure))
        tasks();
    helpers.join();
    return failure.status();
}
