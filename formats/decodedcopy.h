#ifndef DECODEDCOPY_H
#define DECODEDCOPY_H

#include <QString>

#include <memory>
#include <optional>

// Where the bytes of a text file were written while it was decoded, so that nothing reads its
// records again: the length bytes from address on, holes as fill, lie from offset at of the
// regular file path. A merge writes them into its output where they belong, else into a
// scratch file of their own, which keep holds for as long as the copy is used.
struct DecodedCopy
{
    QString path;
    qint64 at = 0;
    quint64 address = 0;
    qint64 length = 0;
    quint8 fill = 0xFF;
    // The header checksum of the copy's bytes; where the copy lies in a merged image's place,
    // taken with the image's header block as 0xFF, as that image is checksummed.
    std::optional<quint32> crc;
    std::shared_ptr<void> keep; // a scratch file; null for a copy in the output
};

#endif
