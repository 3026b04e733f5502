#include "crc32.h"
#include "imagesource.h"
#include "imagestream.h"

#include <QFileInfo>

#include <isa-l/crc.h>

quint32 crc32UpdateBytewise(quint32 crc, const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qint64 i = 0; i < length; ++i)
        crc = (crc >> 8) ^ Crc32Table[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

quint32 crc32Update(quint32 crc, const char *data, qint64 length)
{
    // ISA-L computes the common CRC-32, which inverts the register on entry and on exit;
    // inverting around the call undoes both.
    return ~crc32_gzip_refl(~crc, reinterpret_cast<const unsigned char *>(data),
                            static_cast<uint64_t>(length));
}

quint32 fileCrc32(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const std::unique_ptr<ImageSource> source = openImageSource(path);
    quint32 crc = 0;
    if (!source || checksumImage(*source, QFileInfo(path).size(), {}, &crc) != StreamStatus::Ok)
        return 0;
    return crc;
}
