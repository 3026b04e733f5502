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

// An option of one format's own: every command that reads or writes offers it as --NAME, takes
// only one of its choices, and hands the value to every decoder and sink, which take their own.
struct FormatOption
{
    const char *name; // "vmem-width", typed as --vmem-width
    const char *choices; // "8 16 32": the values it takes
    const char *help; // what the commands' help says of it
};

// What an output of a format holds and how its lines are shaped: the front ends ask these
// instead of naming the format.
struct FormatTraits
{
    int addressBits = 0; // of the addresses an output holds; 0 for a raw image, which has none
    bool sparse = false; // an output may leave bytes out (--sparse)
    bool startAddress = false; // an output holds where the code starts (--start)
    bool text = false; // lines of text, which --record-bytes and --eol shape
    int longestRecord = 0; // the most data bytes of a record, a line or a block
    const char *recordName = ""; // "a hex record", as the refusal of --record-bytes names one
    bool nameDecides = false; // a file so named has the format whatever its content shows
    bool swappedBack = true; // a programmer takes it, and can swap --byte-swap's words back
    bool deviceFamily = false; // an output names the family of devices it is for (UF2)
    bool rewritable = false; // its sink writes watched bytes again in place, the same length
};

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
    FormatTraits traits;
    const char *rules; // what 'help formats' says of reading and writing it; empty for nothing
    std::vector<FormatOption> options;
    // Why an output cannot be written with options; null when it always can.
    QString (*sinkProblem)(const SinkOptions &options);
    // The bytes of an output's words, counted from its first address, which no run may cut;
    // null for bytes one by one.
    int (*wordBytes)(const SinkOptions &options);
    // The sink of makeSink for a format of text records, which a merge may encode in pieces on
    // several threads and write again in place; null for any other.
    std::unique_ptr<TextRecordSink> (*makeRecordSink)(QIODevice &device,
                                                      const SinkOptions &options);
    // The bytes of the addresses an output so named takes, for a format written with several
    // (S-records: --srec-address, else what .s19 or .s28 promises); null for one width.
    int (*addressBytesOfName)(const QString &path);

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

// The format an output named path is written in when its name was chosen under the file
// dialog's filter of format chosen: that format where its filter lists the name's extension (a
// .txt under "TI-TXT files (*.txt)"), else the one the extension names.
ImageFormat formatOfSavedPath(const QString &path, std::optional<ImageFormat> chosen);

// True for the formats written as lines of text, which --record-bytes and --eol shape.
bool isTextFormat(ImageFormat format);

// The bits of the addresses an output of format holds: addressBytes' for a format written with
// several widths, else the format's; 0 for a raw image, which holds none.
int outputAddressBits(ImageFormat format, int addressBytes);

// The address bytes an output named path takes by default.
int addressBytesOfName(ImageFormat format, const QString &path);

// The format --format and the input prefixes call name.
std::optional<ImageFormat> formatNamed(const QString &name);
QString nameOfFormat(ImageFormat format);

// The formats in the table's order: every one, or those written.
std::vector<const FormatInfo *> listedFormats(bool writtenOnly);

// Every format's own options, in the table's order.
std::vector<const FormatOption *> formatOptions();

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

// The sink of makeAddressedSink when the format's row makes it as text records, which a caller
// may encode in pieces and write again in place; null for any other format.
std::unique_ptr<TextRecordSink> makeRecordSink(ImageFormat format, QIODevice &device,
                                               const SinkOptions &options);

#endif
