#include "io/filehelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

qint32 fileSizeOf(const QString &path)
{
    return static_cast<qint32>(QFileInfo(path).size());
}

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    return { info.size(), info.lastModified() };
}

StreamStatus closeWritten(QFileDevice &file)
{
    if (!file.flush())
        return failedCall(StreamStatus::ShortWrite);
    file.close();
    return file.error() == QFileDevice::NoError ? StreamStatus::Ok
                                                : failedCall(StreamStatus::ShortWrite);
}

int appendToFile(const char *data, qint64 length, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return -2;
    return file.write(data, length) == length ? 0 : -2;
}

void removeFileIfPresent(const QString &path)
{
    if (path.isEmpty())
        return;
    QDir current;
    if (current.exists(path) && QFileInfo(current, path).isFile())
        current.remove(path);
}

bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

QString directoryOfRegularFile(const QString &path)
{
    if (!isRegularFile(path))
        return QString();
    return QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
}

bool isSameFile(const QString &first, const QString &second)
{
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

QString directoryPrefix(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
