#include "io/outputtarget.h"
#include "io/filehelpers.h"
#include "io/platform.h"

#include <QFileInfo>
#include <QSaveFile>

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
    const QFileInfo info(path);
    if (!info.exists() || info.isFile()) {
        auto saveFile = std::make_unique<QSaveFile>(path);
        replacement = saveFile.get();
        file = std::move(saveFile);
    } else {
        file = std::make_unique<QFile>(path);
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
    // Qt 5's QSaveFile::commit() flushes and syncs without telling whether either worked.
    if (!file->flush())
        return failedCall(StreamStatus::ShortWrite);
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
    // The temporary file is closed after its rename; its bytes are on the disk by then, so a
    // failing close can lose nothing.
    if (replacement && !replacement->commit())
        return failedCall(StreamStatus::TargetUnwritable);
    return StreamStatus::Ok;
}
