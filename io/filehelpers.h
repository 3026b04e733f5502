#ifndef FILEHELPERS_H
#define FILEHELPERS_H

#include "io/streamstatus.h"

#include <QDateTime>
#include <QString>

class QFileDevice;

// Size of the file at path, narrowed to 32 bits like every length of the image format; 0 when
// the file is missing.
qint32 fileSizeOf(const QString &path);

// What tells a file that changed since it was looked at: its size and modification time.
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;

    bool operator==(const FileStamp &other) const
    {
        return size == other.size && modified == other.modified;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
FileStamp stampOf(const QString &path);

// Flushes and closes a file that was written; either failing is a ShortWrite with its errno.
StreamStatus closeWritten(QFileDevice &file);

// Appends length bytes to the file at path, creating it when missing. 0 on success, -2 otherwise.
int appendToFile(const char *data, qint64 length, const QString &path);

// Deletes path when it names a regular file; a directory or an empty path is left alone.
void removeFileIfPresent(const QString &path);

// True for a regular file (after links are resolved): not a directory, device, FIFO or socket,
// which may block a reader or never end.
bool isRegularFile(const QString &path);

// True for what is there and no regular file, which is written in place, never replaced: a
// directory, device, FIFO or socket, or a device the system names in every folder (NUL).
bool isSpecialFile(const QString &path);

// True when a file can be created in the directory at path: a probe file is created and removed.
// Permission bits do not tell, since Qt 5 reads no NTFS permissions and root passes every bit.
bool canCreateFilesIn(const QString &path);

// The directory that holds the regular file at path, after links are resolved: where a
// replacement of it was renamed. Empty for anything else, which is written in place.
QString directoryOfRegularFile(const QString &path);


// Everything up to and including the last "/", or empty when there is none.
QString directoryPrefix(const QString &path);

// Everything after the last "/", or the whole path when there is none.
QString fileNameOf(const QString &path);

#endif
