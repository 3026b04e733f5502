/*
 * Reads a regular file through InputFile, keeping the errno of a failed open or read for error().
 */
#include "io/imagesource.h"
#include "io/filehelpers.h"

#include <cerrno>

bool FileSource::open()
{
    if (!isRegularFile(file.fileName()))
        return false;
    const bool opened = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    failure = opened ? 0 : errno;
    return opened;
}

bool FileSource::read(char *data, qint64 length)
{
    const qint64 got = file.read(data, length);
    // A short read returns false too, but leaves failure as it was.
    if (got < 0)
        failure = errno;
    return got == length;
}
