/*
 * Chooses between standard output, a ReplacementFile and a file written in place, and hides the
 * choice behind one QFileDevice. The calls go in order: open(), writes through device(),
 * optionally prepare(), then commit(). device() dereferences file, which is null until open() has
 * run.
 */
#include "io/outputtarget.h"
#include "io/filehelpers.h"
#include "io/platform.h"
#include "io/replacementfile.h"

#include <cstdio>

OutputTarget::OutputTarget(const QString &path) : path(path) { }

OutputTarget::~OutputTarget() = default;

bool OutputTarget::open()
{
    if (path == QLatin1String("-")) {
        auto standardOutput = std::make_unique<QFile>();
        const bool opened = standardOutput->open(stdout, QIODevice::WriteOnly);
        file = std::move(standardOutput);
        return opened;
    }
    if (!isSpecialFile(path)) {
        auto saveFile = std::make_unique<ReplacementFile>(path);
        // file owns the object; this plain pointer keeps its real type for commit(), and stays
        // null for output that is not replaced.
        replacement = saveFile.get();
        file = std::move(saveFile);
    } else {
        const QString device = reservedDevicePath(path);
        file = std::make_unique<QFile>(device.isEmpty() ? path : device);
    }
    return file->open(QIODevice::WriteOnly);
}

QFileDevice &OutputTarget::device()
{
    return *file;
}

bool OutputTarget::canSeek() const
{
    // Standard output may be a file opened for appending, where a seek back would not land.
    return path != QLatin1String("-") && !file->isSequential();
}

StreamStatus OutputTarget::prepare()
{
    prepared = true;
    // Synced here so that commit() has only the close and the rename left.
    if (!file->flush())
        return failedCall(StreamStatus::ShortWrite);
    // Standard output is flushed but not closed here, while a replacement stays open because
    // commit() still has to finish it.
    if (!replacement)
        return path == QLatin1String("-") ? StreamStatus::Ok : closeWritten(*file);
    return syncToDisk(file->handle()) ? StreamStatus::Ok : failedCall(StreamStatus::ShortWrite);
}

StreamStatus OutputTarget::commit()
{
    if (!prepared) {
        const StreamStatus status = prepare();
        if (status != StreamStatus::Ok)
            return status;
    }
    return replacement ? replacement->commit() : StreamStatus::Ok;
}
