#ifndef PARALLELWORK_H
#define PARALLELWORK_H

#include "io/streamstatus.h"

#include <atomic>
#include <functional>
#include <vector>

// Every thread of the process beside its own starts here. At most threadLimit() threads work on
// jobs at once, nested jobs included: the helpers started here and the threads that run a job
// and take part in it. A job takes the helpers that are free when it starts and does the rest
// on the thread that runs it, so that no job ever waits for a thread and nesting cannot
// deadlock, whatever the limit. A part that throws (out of memory) or a helper that cannot start
// fails the job with OutOfResources, once every helper has ended.

// Shared by the threads of one job: how far they have got, and whether to stop.
struct SharedProgress
{
    std::atomic<qint64> done { 0 };
    std::atomic<bool> stop { false };
};

// The threads that may work at once: the cores there are, unless limitThreads set fewer.
int threadLimit();
// Sets the limit, at least 1, for the jobs that start from now on.
void limitThreads(int limit);

// The threads a job of many parts is split for: the limit, at most mostThreads.
int workerThreads(int mostThreads);

// Runs part(i) for every i below count on this thread and up to threads helpers. With a
// progress, this thread only watches while helpers work, and calls it with shared.done every few
// milliseconds (between parts when it works alone); when it returns false, shared.stop is
// raised for the parts to see.
StreamStatus runInParallel(int count, int threads, const std::function<void(int)> &part,
                           SharedProgress &shared, const Progress &progress);

// Runs make(i) for every i below count on up to threads helpers, never more than window ahead
// of the i that take(i) is handed next, on this thread and in order: take may then reuse what
// make(i - window) filled. This thread makes a part itself when no helper has taken it. Stops
// making when take returns false.
StreamStatus runInOrder(int count, int threads, int window, const std::function<void(int)> &make,
                        const std::function<bool(int)> &take);

// Runs here on this thread and each task of beside on a helper of its own, as long as helpers
// are free; the tasks that found none run here afterwards.
StreamStatus runBeside(const std::function<void()> &here,
                       const std::vector<std::function<void()>> &beside);

#endif
