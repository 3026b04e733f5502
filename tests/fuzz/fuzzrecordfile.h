#ifndef FUZZRECORDFILE_H
#define FUZZRECORDFILE_H

#include "formats/recorddecoder.h"

#include <QTemporaryFile>

// The text readers take a path, so each input is written to one scratch file first.
template<typename Decoder>
int decodeAsFile(const uint8_t *data, size_t size)
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        return 0;
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();
    const DecodedImage decoded = Decoder().decode(file.fileName());
    if (decoded.image) {
        QByteArray bytes(int(qMin<qint64>(decoded.image->span(), 1 << 16)), '\0');
        decoded.image->read(0, bytes.data(), bytes.size());
    }
    return 0;
}

#endif
