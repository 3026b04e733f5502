#ifndef STREAMSTATUS_H
#define STREAMSTATUS_H

#include <QtGlobal>

#include <functional>

// How a move of bytes from a source to a target ended.
enum class StreamStatus {
    Ok,
    SourceUnreadable, // the source cannot be opened
    ShortRead, // the source delivered fewer or more bytes than its size promised
    TargetUnwritable, // the target cannot be opened or committed
    ShortWrite, // the target took fewer bytes than it was given
    Cancelled // the progress callback asked to stop
};

// Told the bytes moved so far after every piece; returns false to stop.
using Progress = std::function<bool(qint64 done)>;

#endif
