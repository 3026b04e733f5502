#ifndef IMAGEFORMAT_H
#define IMAGEFORMAT_H

#include "formats/recorddecoder.h"
#include "formats/startaddress.h"

#include <QString>

#include <memory>
#include <optional>

class ImageSink;
class TextRecordSink;
class QIODevice;

enum class ImageFormat { Binary, IntelHex, SRecord, Elf };

// .hex, .ihex, .ihx are Intel HEX; .srec, .s19, .s28, .s37, .mot are S-records; anything
// else is a raw binary.
ImageFormat formatOfPath(const QString &path);

// "bin", "hex", "srec" or "elf", as --format and the input prefixes name them.
std::optional<ImageFormat> formatNamed(const QString &name);
QString nameOfFormat(ImageFormat format);

// An input as typed: "hex:fw.txt" reads fw.txt as Intel HEX whatever it holds. Only the four
// lower-case format names are prefixes; "./hex:fw" is the file "hex:fw".
struct InputName
{
    QString path;
    std::optional<ImageFormat> format;
};
InputName parseInputName(const QString &text);

// Decodes a hex, S-record or ELF file; not for raw binaries, which are streamed as they are.
DecodedImage decodeImageFile(ImageFormat format, const QString &path,
                             const Progress &progress = {});

// A sink that writes the image in format to device, its first byte at firstAddress; a hex or
// S-record sink also writes start when there is one.
std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device, quint64 firstAddress,
                                    std::optional<StartAddress> start = {});

// The hex or S-record sink of makeSink, for a caller that leaves bytes out; null for a raw format.
std::unique_ptr<TextRecordSink> makeTextSink(ImageFormat format, QIODevice &device,
                                             quint64 firstAddress,
                                             std::optional<StartAddress> start);

#endif
