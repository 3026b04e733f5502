#ifndef PARALLELWORK_H
#define PARALLELWORK_H

#include "io/streamstatus.h"

#include <atomic>
#include <functional>
#include <vector>

// Shared by the threads of one job: how far they have got, and whether to stop.
struct SharedProgress
{
    std::atomic<qint64> done { 0 };
    std::atomic<bool> stop { false };
};

// The threads a job of many parts runs on: the cores there are, at most mostThreads.
int workerThreads(int mostThreads);

// Runs part(i) for every i below count on up to threads threads. Progress, called on this
// thread every few milliseconds, is told shared.done; when it returns false, shared.stop is
// raised for the parts to see.
void runInParallel(int count, int threads, const std::function<void(int)> &part,
                   SharedProgress &shared, const Progress &progress);

// Runs make(i) for every i below count on up to threads threads, never more than window ahead
// of the i that take(i) is handed next, on this thread and in order: take may then reuse what
// make(i - window) filled. Stops making when take returns false.
void runInOrder(int count, int threads, int window, const std::function<void(int)> &make,
                const std::function<bool(int)> &take);

// Runs here on this thread and each task of beside on a helper of its own, as long as helpers
// are free; the tasks that found none run here afterwards.
StreamStatus runBeside(const std::function<void()> &here,
                       const std::vector<std::function<void()>> &beside);

#endif
