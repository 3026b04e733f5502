#include "formats/imageformat.h"
#include "formats/elfreader.h"
#include "formats/formatdetection.h"
#include "formats/chunkedrecordfile.h"
#include "formats/intelhexsink.h"
#include "formats/srecordsink.h"
#include "formats/uf2decoder.h"
#include "formats/uf2sink.h"

#include <QFileInfo>

namespace {

template <ImageFormat format>
DecodedImage decodeRecords(const QString &path, const DecodeOptions &options)
{
    return decodeRecordFile(format, path, options.progress, 0, options.overlaps, options.bytes);
}

DecodedImage decodeElf(const QString &path, const DecodeOptions &)
{
    return readElfFile(path);
}

template <typename Sink>
std::unique_ptr<AddressedSink> makeAddressed(QIODevice &device, const SinkOptions &options)
{
    return std::make_unique<Sink>(device, options);
}

const std::vector<FormatInfo> Formats = {
    { ImageFormat::Binary, "bin", "raw image", QT_TRANSLATE_NOOP("MainWindow", "file(*.bin)"),
      "", nullptr, nullptr, nullptr },
    { ImageFormat::IntelHex, "hex", "Intel HEX",
      QT_TRANSLATE_NOOP("MainWindow", "Intel HEX (*.hex *.ihex *.ihx)"), "hex ihex ihx",
      isIntelHexHead, decodeRecords<ImageFormat::IntelHex>, makeAddressed<IntelHexSink> },
    { ImageFormat::SRecord, "srec", "Motorola S-records",
      QT_TRANSLATE_NOOP("MainWindow", "S-records (*.srec *.s19 *.s28 *.s37 *.mot)"),
      "srec s19 s28 s37 mot", isSRecordHead, decodeRecords<ImageFormat::SRecord>,
      makeAddressed<SRecordSink> },
    { ImageFormat::Uf2, "uf2", "UF2", QT_TRANSLATE_NOOP("MainWindow", "UF2 files (*.uf2)"), "uf2",
      isUf2Head, decodeUf2File, makeAddressed<Uf2Sink> },
    // Only read, and told by its content: the linkers' names for it are many.
    { ImageFormat::Elf, "elf", "ELF",
      QT_TRANSLATE_NOOP("MainWindow", "ELF (*.elf *.axf *.out *.abs)"), "", isElfHead, decodeElf,
      nullptr },
};

} // namespace

QStringList FormatInfo::suffixList() const
{
    return QString::fromLatin1(suffixes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList FormatInfo::patterns() const
{
    const QString text = QString::fromLatin1(filter);
    const int open = text.lastIndexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'), open);
    return text.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const std::vector<FormatInfo> &imageFormats()
{
    return Formats;
}

const FormatInfo &formatInfo(ImageFormat format)
{
    for (const FormatInfo &info : Formats) {
        if (info.format == format)
            return info;
    }
    return Formats.front();
}

ImageFormat formatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatInfo &info : Formats) {
        if (info.suffixList().contains(suffix))
            return info.format;
    }
    return ImageFormat::Binary;
}

bool isTextFormat(ImageFormat format)
{
    return format == ImageFormat::IntelHex || format == ImageFormat::SRecord;
}

QString nameOfFormat(ImageFormat format)
{
    return QLatin1String(formatInfo(format).name);
}

std::optional<ImageFormat> formatNamed(const QString &name)
{
    for (const FormatInfo &info : Formats) {
        if (name == QLatin1String(info.name))
            return info.format;
    }
    return std::nullopt;
}

std::vector<const FormatInfo *> listedFormats(bool writtenOnly)
{
    std::vector<const FormatInfo *> listed;
    for (const FormatInfo &info : Formats) {
        if (!writtenOnly || info.isWritten())
            listed.push_back(&info);
    }
    return listed;
}

InputName parseInputName(const QString &text)
{
    // One letter before the colon is a drive ("D:app.bin", "C:\fw\app.bin"), never a format.
    const int colon = text.indexOf(QLatin1Char(':'));
    const std::optional<ImageFormat> format
            = colon > 1 ? formatNamed(text.left(colon)) : std::nullopt;
    if (!format)
        return { text, std::nullopt };
    return { text.mid(colon + 1), format };
}

DecodedImage decodeImageFile(ImageFormat format, const QString &path,
                             const DecodeOptions &options)
{
    const FormatInfo &info = formatInfo(format);
    if (!info.decode)
        return refusedImage(QStringLiteral("a raw image has no addresses to decode"));
    return info.decode(path, options);
}

std::unique_ptr<AddressedSink> makeAddressedSink(ImageFormat format, QIODevice &device,
                                                 const SinkOptions &options)
{
    const FormatInfo &info = formatInfo(format);
    return info.makeSink ? info.makeSink(device, options) : nullptr;
}

std::unique_ptr<TextRecordSink> makeTextRecordSink(ImageFormat format, QIODevice &device,
                                                   const SinkOptions &options)
{
    std::unique_ptr<AddressedSink> sink = makeAddressedSink(format, device, options);
    auto *text = dynamic_cast<TextRecordSink *>(sink.get());
    if (!text)
        return nullptr;
    sink.release();
    return std::unique_ptr<TextRecordSink>(text);
}

std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device,
                                    const SinkOptions &options)
{
    if (std::unique_ptr<AddressedSink> sink = makeAddressedSink(format, device, options))
        return sink;
    return std::make_unique<RawSink>(device);
}
