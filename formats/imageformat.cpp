#include "formats/imageformat.h"
#include "formats/elfreader.h"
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

namespace {

constexpr ImageFormat Formats[] = { ImageFormat::Binary, ImageFormat::IntelHex,
                                    ImageFormat::SRecord, ImageFormat::Elf };

} // namespace

QString nameOfFormat(ImageFormat format)
{
    switch (format) {
    case ImageFormat::IntelHex:
        return QStringLiteral("hex");
    case ImageFormat::SRecord:
        return QStringLiteral("srec");
    case ImageFormat::Elf:
        return QStringLiteral("elf");
    case ImageFormat::Binary:
        break;
    }
    return QStringLiteral("bin");
}

std::optional<ImageFormat> formatNamed(const QString &name)
{
    for (const ImageFormat format : Formats) {
        if (name == nameOfFormat(format))
            return format;
    }
    return std::nullopt;
}

InputName parseInputName(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    const std::optional<ImageFormat> format
            = colon > 0 ? formatNamed(text.left(colon)) : std::nullopt;
    if (!format)
        return { text, std::nullopt };
    return { text.mid(colon + 1), format };
}

DecodedImage decodeImageFile(ImageFormat format, const QString &path, const Progress &progress)
{
    switch (format) {
    case ImageFormat::IntelHex:
        return IntelHexDecoder().decode(path, progress);
    case ImageFormat::SRecord:
        return SRecordDecoder().decode(path, progress);
    case ImageFormat::Elf:
    case ImageFormat::Binary:
        break;
    }
    return readElfFile(path);
}

std::unique_ptr<TextRecordSink> makeTextSink(ImageFormat format, QIODevice &device,
                                             quint64 firstAddress,
                                             std::optional<StartAddress> start)
{
    if (format == ImageFormat::IntelHex)
        return std::make_unique<IntelHexSink>(device, firstAddress, start);
    if (format == ImageFormat::SRecord)
        return std::make_unique<SRecordSink>(device, firstAddress, start);
    return nullptr;
}

std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device, quint64 firstAddress,
                                    std::optional<StartAddress> start)
{
    if (std::unique_ptr<TextRecordSink> text = makeTextSink(format, device, firstAddress, start))
        return text;
    return std::make_unique<RawSink>(device);
}
