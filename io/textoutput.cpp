#include "io/textoutput.h"
#include "io/platform.h"

TextOutput::TextOutput(FILE *file) : file(file)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TextOutput::readData(char *, qint64)
{
    return -1;
}

qint64 TextOutput::writeData(const char *data, qint64 length)
{
    if (writeToConsole(file, QByteArray::fromRawData(data, int(length))))
        return length;
    // Flushed at once, so that what goes to standard output and error keeps its order.
    const bool written = std::fwrite(data, 1, size_t(length), file) == size_t(length);
    return written && std::fflush(file) == 0 ? length : -1;
}
