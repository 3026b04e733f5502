#ifndef IMAGEFORMAT_H
#define IMAGEFORMAT_H

#include "formats/decodeoptions.h"
#include "formats/formatid.h"
#include "formats/recorddecoder.h"
#include "formats/sinkoptions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AddressedSink;
class TextRecordSink;
class ImageSink;
class QIODevice;

// What the tool knows of one format. Every list of formats (the file dialogs' filters, --format
// and the input prefixes, the help texts and the completion) is read from the table of these.
struct FormatInfo
{
    ImageFormat format;
    const char *name; // "hex": the --format value and the input prefix "hex:"
    const char *title; // "Intel HEX", as the help names the format
    const char *filter; // the file dialogs' filter, translated in the "MainWindow" context
    const char *suffixes; // "hex ihex ihx": a file so named has this format unless its content
                          // shows another
    // Tells the format from the first bytes of a file; null when only a name tells it.
    bool (*sniff)(const QByteArray &head);
    // Decodes a file; null for raw images, which are streamed as they are.
    DecodedImage (*decode)(const QString &path, const DecodeOptions &options);
    // The sink of an output with addresses; null for raw images (a RawSink) and for a format
    // that is only read.
    std::unique_ptr<AddressedSink> (*makeSink)(QIODevice &device, const SinkOptions &options);

    QStringList suffixList() const;
    // The patterns of its filter: "*.hex *.ihex *.ihx".
    QStringList patterns() const;
    bool isWritten() const { return makeSink || format == ImageFormat::Binary; }
};

// Every format, raw first, in the order the filters and the help list them.
const std::vector<FormatInfo> &imageFormats();
const FormatInfo &formatInfo(ImageFormat format);

// The format a name's extension gives; anything not listed is a raw binary.
ImageFormat formatOfPath(const QString &path);

// True for the formats written as lines of text records: Intel HEX and S-records.
bool isTextFormat(ImageFormat format);

// The format --format and the input prefixes call name.
std::optional<ImageFormat> formatNamed(const QString &name);
QString nameOfFormat(ImageFormat format);

// The formats in the table's order: every one, or those written.
std::vector<const FormatInfo *> listedFormats(bool writtenOnly);

// An input as typed: "hex:fw.txt" reads fw.txt as Intel HEX whatever it holds. Only the
// lower-case format names are prefixes; "./hex:fw" is the file "hex:fw". A drive letter is no
// prefix: "C:\fw\app.bin" and "D:app.bin" name files, and "hex:C:\fw\boot.txt" a hex file.
struct InputName
{
    QString path;
    std::optional<ImageFormat> format;
};
InputName parseInputName(const QString &text);

// Decodes a file of a format with addresses; not for raw binaries, which are streamed as they are.
DecodedImage decodeImageFile(ImageFormat format, const QString &path,
                             const DecodeOptions &options = {});

// A sink that writes the image in format to device.
std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device,
                                    const SinkOptions &options);

// The sink of makeSink for a format with addresses, for a caller that leaves bytes out; null for
// a raw format.
std::unique_ptr<AddressedSink> makeAddressedSink(ImageFormat format, QIODevice &device,
                                                 const SinkOptions &options);

// The sink of makeAddressedSink when it writes text records, which a caller may write again in
// place; null for any other format.
std::unique_ptr<TextRecordSink> makeTextRecordSink(ImageFormat format, QIODevice &device,
                                                   const SinkOptions &options);

#endif
