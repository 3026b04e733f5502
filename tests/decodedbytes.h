#ifndef DECODEDBYTES_H
#define DECODEDBYTES_H

#include "formats/sparseimage.h"

#include <QByteArray>

namespace TestSupport {

// The bytes of a decoded image from its lowest to its highest address, holes as 0xFF; empty
// when they cannot be read.
inline QByteArray decodedBytes(const SparseImage &image)
{
    QByteArray bytes(int(image.span()), Qt::Uninitialized);
    return image.read(0, bytes.data(), bytes.size()) ? bytes : QByteArray();
}

} // namespace TestSupport

#endif
