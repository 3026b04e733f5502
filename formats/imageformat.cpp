#include "formats/imageformat.h"
#include "formats/intelhexdecoder.h"
#include "formats/intelhexsink.h"
#include "formats/srecorddecoder.h"
#include "formats/srecordsink.h"

#include <QFileInfo>

ImageFormat formatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("hex") || suffix == QLatin1String("ihex")
        || suffix == QLatin1String("ihx"))
        return ImageFormat::IntelHex;
    for (const char *name : { "srec", "s19", "s28", "s37", "mot" }) {
        if (suffix == QLatin1String(name))
            return ImageFormat::SRecord;
    }
    return ImageFormat::Binary;
}

std::optional<ImageFormat> formatNamed(const QString &name)
{
    if (name == QLatin1String("bin"))
        return ImageFormat::Binary;
    if (name == QLatin1String("hex"))
        return ImageFormat::IntelHex;
    if (name == QLatin1String("srec"))
        return ImageFormat::SRecord;
    return std::nullopt;
}

DecodedImage decodeRecordFile(ImageFormat format, const QString &path)
{
    if (format == ImageFormat::IntelHex)
        return IntelHexDecoder().decode(path);
    return SRecordDecoder().decode(path);
}

std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device, quint64 firstAddress)
{
    switch (format) {
    case ImageFormat::IntelHex:
        return std::make_unique<IntelHexSink>(device, firstAddress);
    case ImageFormat::SRecord:
        return std::make_unique<SRecordSink>(device, firstAddress);
    case ImageFormat::Binary:
        break;
    }
    return std::make_unique<RawSink>(device);
}
