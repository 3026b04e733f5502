#include "io/outputtarget.h"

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

StreamStatus OutputTarget::commit()
{
    if (replacement)
        return replacement->commit() ? StreamStatus::Ok : StreamStatus::TargetUnwritable;
    return file->flush() && file->error() == QFileDevice::NoError ? StreamStatus::Ok
                                                                  : StreamStatus::ShortWrite;
}
