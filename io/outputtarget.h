#ifndef OUTPUTTARGET_H
#define OUTPUTTARGET_H

#include "io/streamstatus.h"

#include <QString>

#include <memory>

class QFileDevice;
class ReplacementFile;

// Where an output or a listing is written. A regular file, or a path with nothing there yet,
// is replaced atomically: a temporary file beside it is synced and renamed over it only when
// complete. Anything else that exists (a device such as /dev/null or an SD card, a FIFO) is
// written in place and never removed or replaced. "-" is standard output.
class OutputTarget
{
public:
    explicit OutputTarget(const QString &path);
    ~OutputTarget();

    bool open();
    QFileDevice &device();
    // False for standard output, pipes, FIFOs and character devices: they cannot go back to
    // the header block.
    bool canSeek() const;
    // Flushes the written bytes and syncs a replacement to the disk, so that commit() has only
    // the rename left. A device or FIFO is flushed and closed: its bytes are in place already.
    StreamStatus prepare();
    // Makes the written bytes the target's content, preparing them first where prepare() was
    // not called; an uncommitted replacement is discarded. A device or FIFO that refuses the
    // last buffered bytes is a ShortWrite.
    StreamStatus commit();

private:
    QString path;
    std::unique_ptr<QFileDevice> file;
    ReplacementFile *replacement = nullptr;
    bool prepared = false;
};

#endif
