#ifndef IMAGEFORMAT_H
#define IMAGEFORMAT_H

#include "formats/recorddecoder.h"

#include <QString>

#include <memory>
#include <optional>

class ImageSink;
class QIODevice;

enum class ImageFormat { Binary, IntelHex, SRecord };

// .hex, .ihex, .ihx are Intel HEX; .srec, .s19, .s28, .s37, .mot are S-records; anything
// else is a raw binary.
ImageFormat formatOfPath(const QString &path);

// "bin", "hex" or "srec", as --format names them.
std::optional<ImageFormat> formatNamed(const QString &name);

// Decodes a hex or S-record file; not for raw binaries, which are streamed as they are.
DecodedImage decodeRecordFile(ImageFormat format, const QString &path);

// A sink that writes the image in format to device, its first byte at firstAddress.
std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device, quint64 firstAddress);

#endif
