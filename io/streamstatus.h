#ifndef STREAMSTATUS_H
#define STREAMSTATUS_H

#include <QtGlobal>

#include <functional>

#include <cerrno>

// How a move of bytes from a source to a target ended, and the errno of the call that failed.
struct StreamStatus
{
    enum Code {
        Ok,
        SourceUnreadable, // the source cannot be opened
        ShortRead, // the source delivered fewer or more bytes than its size promised
        TargetUnwritable, // the target cannot be opened or committed
        ShortWrite, // the target took fewer bytes than it was given
        Cancelled, // the progress callback asked to stop
        OutOfResources // no memory for the work, or no thread to do it on
    };

    StreamStatus(Code code = Ok, int error = 0) : code(code), error(error) { }

    Code code;
    int error; // 0 where no call failed: a file that changed size, a cancelled merge

    // Two statuses are the same outcome whatever call led to it.
    friend bool operator==(const StreamStatus &one, const StreamStatus &other)
    {
        return one.code == other.code;
    }
    friend bool operator!=(const StreamStatus &one, const StreamStatus &other)
    {
        return one.code != other.code;
    }
};

// The status of the call that has just failed, with its errno; taken at once, before a
// clean-up or a fallback changes errno.
inline StreamStatus failedCall(StreamStatus::Code code)
{
    return { code, errno };
}

// Told the bytes moved so far after every piece; returns false to stop.
using Progress = std::function<bool(qint64 done)>;

#endif
