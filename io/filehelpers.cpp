/*
 * Small file operations on paths and open devices: sizing, stamping, appending, deleting,
 * classifying and splitting. Each function stands mostly alone and reports failure in its own way,
 * by a status, a code, false or an empty string; removeFileIfPresent reports nothing.
 */
#include "io/filehelpers.h"
#include "io/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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
    // Flushing first shows a failure of the buffered bytes while errno still belongs to it, since
    // failedCall comes straight after the failing call.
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
    if (!current.exists(path) || !QFileInfo(current, path).isFile())
        return;
    // A scratch file takes a read-only output's permissions, and Windows removes no read-only file.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    current.remove(path);
}

bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool isSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    // The exists() test keeps a path with nothing there yet from counting as special, because
    // isFile() is false for it too.
    return !reservedDevicePath(path).isEmpty() || (info.exists() && !info.isFile());
}

bool canCreateFilesIn(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return false;
    // QTemporaryFile fills in the XXXXXX with a unique name and removes the file when probe is
    // destroyed.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".quorvel-probe-XXXXXX")));
    return probe.open();
}

QString directoryOfRegularFile(const QString &path)
{
    if (!isRegularFile(path))
        return QString();
    return QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
}

QString directoryPrefix(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so left(0) is empty; "a/b.bin" gives "a/".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
