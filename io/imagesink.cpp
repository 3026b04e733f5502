/*
 * Passes bytes straight to the device; a short write is a failure.
 */
#include "io/imagesink.h"

#include <QIODevice>

bool RawSink::write(const char *data, qint64 length)
{
    return device.write(data, length) == length;
}
