/*
 * Opens the descriptor itself and lends it to QFile, so that closing it stays the job of this
 * class.
 */
#include "io/inputfile.h"
#include "io/platform.h"

#include <cerrno>

bool InputFile::open(OpenMode mode)
{
    descriptor = openForReading(fileName());
    if (descriptor == NoDescriptors)
        return QFile::open(mode | ReadOnly);
    if (descriptor < 0) {
        setErrorString(errorText(errno));
        return false;
    }
    if (QFile::open(descriptor, mode | ReadOnly, DontCloseHandle))
        return true;
    // closeOnce may change errno, so the value from the failed open is kept for the caller.
    const int failure = errno;
    closeOnce(descriptor);
    descriptor = -1;
    errno = failure;
    return false;
}

void InputFile::close()
{
    QFile::close();
    if (descriptor >= 0)
        closeOnce(descriptor);
    descriptor = -1;
}
