/*
 * Answers what the program asks about file formats from one table, Formats, with a row per format.
 * A caller looks a row up by id, by name or by extension, then reads its traits or calls its
 * function pointers to decode a file or make a sink. A null pointer in a row means the format
 * lacks that ability, so the functions that call one test it first. The table is constant after
 * start-up, so the references and pointers handed out stay good. Its order matters: the raw row is
 * first, as the fallback, and lists follow the rows.
 */
#include "formats/imageformat.h"
#include "formats/elfreader.h"
#include "formats/formatdetection.h"
#include "formats/chunkedrecordfile.h"
#include "formats/intelhexsink.h"
#include "formats/srecordsink.h"
#include "formats/titxtdecoder.h"
#include "formats/titxtsink.h"
#include "formats/uf2decoder.h"
#include "formats/uf2sink.h"
#include "formats/vmemdecoder.h"
#include "formats/vmemsink.h"

#include <QFileInfo>

namespace {

// FormatInfo::decode is a plain function pointer with no argument for the format, so the template
// fixes the format at compile time. Each text format that decodeRecordFile reads gets its own
// function, such as decodeRecords<ImageFormat::SRecord>.
template <ImageFormat format>
DecodedImage decodeRecords(const QString &path, const DecodeOptions &options)
{
    return decodeRecordFile(format, path, options);
}

// Gives readElfFile the signature that a row's decode needs; the options have no effect on an ELF
// file.
DecodedImage decodeElf(const QString &path, const DecodeOptions &)
{
    return readElfFile(path);
}

// Wraps a sink's constructor in a function whose address fits makeSink. Sink must derive from
// AddressedSink and be constructible from a device and options. The sink keeps to the device it is
// given, and the caller owns the sink.
template <typename Sink>
std::unique_ptr<AddressedSink> makeAddressed(QIODevice &device, const SinkOptions &options)
{
    return std::make_unique<Sink>(device, options);
}

// Builds the same kind of sink as makeAddressed but returns it as a TextRecordSink, for the
// makeRecordSink pointer. A row that fills both pointers should name the same Sink in both, or the
// two ways of writing the format would differ.
template <typename Sink>
std::unique_ptr<TextRecordSink> makeRecords(QIODevice &device, const SinkOptions &options)
{
    return std::make_unique<Sink>(device, options);
}

// The traits of each row: address bits, sparse, start address, text, longest record, what a
// record is called, whether the name decides, whether a programmer swaps words back, whether
// an output names its devices' family, whether watched bytes can be written again in place.
const std::vector<FormatInfo> Formats = {
    { ImageFormat::Binary, "bin", "raw image", QT_TRANSLATE_NOOP("MainWindow", "file(*.bin)"),
      "", nullptr, nullptr, nullptr,
      { 0, false, false, false, 0, "", false, true, false, false }, "", {}, nullptr, nullptr,
      nullptr, nullptr },
    { ImageFormat::IntelHex, "hex", "Intel HEX",
      QT_TRANSLATE_NOOP("MainWindow", "Intel HEX (*.hex *.ihex *.ihx)"), "hex ihex ihx",
      isIntelHexHead, decodeRecords<ImageFormat::IntelHex>, makeAddressed<IntelHexSink>,
      { 32, true, true, true, 255, "a hex record", false, true, false, true }, "", {}, nullptr,
      nullptr, makeRecords<IntelHexSink>, nullptr },
    { ImageFormat::SRecord, "srec", "Motorola S-records",
      QT_TRANSLATE_NOOP("MainWindow", "S-records (*.srec *.s19 *.s28 *.s37 *.mot)"),
      "srec s19 s28 s37 mot", isSRecordHead, decodeRecords<ImageFormat::SRecord>,
      makeAddressed<SRecordSink>,
      { 32, true, true, true, 250, "an S-record", false, true, false, true }, "", {}, nullptr,
      nullptr, makeRecords<SRecordSink>, sRecordAddressBytesOf },
    // Its blocks go to a bootloader as they are: nothing swaps their words back.
    { ImageFormat::Uf2, "uf2", "UF2", QT_TRANSLATE_NOOP("MainWindow", "UF2 files (*.uf2)"), "uf2",
      isUf2Head, decodeUf2File, makeAddressed<Uf2Sink>,
      { 32, true, false, false, 256, "a UF2 block", false, false, true, true }, "", {}, nullptr,
      nullptr, nullptr, nullptr },
    // Only read, and told by its content: the linkers' names for it are many.
    { ImageFormat::Elf, "elf", "ELF",
      QT_TRANSLATE_NOOP("MainWindow", "ELF (*.elf *.axf *.out *.abs)"), "", isElfHead, decodeElf,
      nullptr, {}, "", {}, nullptr, nullptr, nullptr, nullptr },
    // Told by its content alone: a .txt holds anything, and an output so named stays raw.
    { ImageFormat::TiTxt, "ti-txt", "TI-TXT",
      QT_TRANSLATE_NOOP("MainWindow", "TI-TXT files (*.txt)"), "", isTiTxtHead,
      decodeRecords<ImageFormat::TiTxt>, makeAddressed<TiTxtSink>,
      { 32, true, false, true, 16, "a TI-TXT record", false, true, false, true },
      "the text of TI's MSP430 and C2000 tools and flash programmers. \"@ADDR\" (hexadecimal, "
      "either case, up to 32 bits) starts a section; lines of byte pairs separated by blanks "
      "follow at the next addresses, and \"q\" ends the file. An input is read as TI-TXT when "
      "its first lines show it, whatever its name; a .txt OUT stays raw unless --format ti-txt "
      "is given. Written with --record-bytes bytes to a line (1 to 16, default 16), a new "
      "@ADDR at every hole, and no start address.",
      {}, nullptr, nullptr, makeRecords<TiTxtSink>, nullptr },
    // The name decides before the content: objcopy's files of bytes look like TI-TXT.
    { ImageFormat::Vmem, "vmem", "Verilog VMEM",
      QT_TRANSLATE_NOOP("MainWindow", "Verilog VMEM (*.vmem)"), "vmem", nullptr, decodeVmemFile,
      makeAddressed<VmemSink>,
      { 32, true, false, true, 255, "a VMEM record", true, true, false, true },
      "what $readmemh loads and objcopy -O verilog writes. \"@ADDR\" is a word address "
      "counted from --base (0 without it): the byte offset is ADDR times the word's bytes. "
      "Words are hexadecimal, big-endian, separated by white space; // and /* */ comments and "
      "_ inside numbers are passed over, and x or z digits are refused. A .vmem name decides "
      "whatever the file holds; any other name needs vmem:FILE or --format vmem. Written with "
      "one @ADDR line per run and --record-bytes bytes to a line (default 16, a multiple of "
      "the word's bytes); a run that starts or ends inside a word is refused (--align pads "
      "it), and --byte-swap turns the words round.",
      { { VmemWidthOption, "8 16 32",
          "The width of the words of a VMEM file read or written, in bits (default: an "
          "input's widest word, rounded up to 8, 16 or 32; 8 for OUT)." } },
      vmemSinkProblem, vmemOutputWordBytes, nullptr, nullptr },
};

} // namespace

// Skipping empty parts matters for rows whose suffixes are "": they give an empty list, not a list
// with one empty string, which would match every name without an extension.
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

// Returns a reference in every case: an id without a row gets the first row, raw binary, so
// callers need no null test.
const FormatInfo &formatInfo(ImageFormat format)
{
    for (const FormatInfo &info : Formats) {
        if (info.format == format)
            return info;
    }
    return Formats.front();
}

// Compares the part after the last dot in lower case, since the table's suffixes are lower case:
// "fw.v2.HEX" gives "hex" and so Intel HEX. ELF and TI-TXT list no suffixes, so "a.elf" and
// "a.txt" end as Binary here, as does a name without an extension.
ImageFormat formatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatInfo &info : Formats) {
        if (info.suffixList().contains(suffix))
            return info.format;
    }
    return ImageFormat::Binary;
}

// With TI-TXT chosen, "dump.TXT" becomes "*.txt", which its filter lists, so TI-TXT stands; by its
// extension alone the file would be raw. With Intel HEX chosen, "fw.srec" matches no pattern of
// that filter, and the extension makes it S-records.
ImageFormat formatOfSavedPath(const QString &path, std::optional<ImageFormat> chosen)
{
    if (chosen
        && formatInfo(*chosen).patterns().contains(
            QLatin1String("*.") + QFileInfo(path).suffix().toLower()))
        return *chosen;
    return formatOfPath(path);
}

bool isTextFormat(ImageFormat format)
{
    return formatInfo(format).traits.text;
}

// The presence of addressBytesOfName marks a format with several address widths. S-records with 3
// address bytes give 24 bits, while Intel HEX gives its 32 whatever addressBytes says.
int outputAddressBits(ImageFormat format, int addressBytes)
{
    const FormatInfo &info = formatInfo(format);
    return info.addressBytesOfName ? 8 * addressBytes : info.traits.addressBits;
}

// Formats of one width answer 4, even the raw one, which has no addresses; outputAddressBits
// ignores the number for them.
int addressBytesOfName(ImageFormat format, const QString &path)
{
    const FormatInfo &info = formatInfo(format);
    return info.addressBytesOfName ? info.addressBytesOfName(path) : 4;
}

QString nameOfFormat(ImageFormat format)
{
    return QLatin1String(formatInfo(format).name);
}

// The match is exact and case-sensitive: "hex" is found, "HEX" is not. The raw format's "bin" is a
// name like the others, so it also works as an input prefix.
std::optional<ImageFormat> formatNamed(const QString &name)
{
    for (const FormatInfo &info : Formats) {
        if (name == QLatin1String(info.name))
            return info.format;
    }
    return std::nullopt;
}

// Returns pointers into the table, which the caller must not delete. With writtenOnly set, ELF
// drops out, as it has no makeSink, while the raw format stays through the special case in
// isWritten.
std::vector<const FormatInfo *> listedFormats(bool writtenOnly)
{
    std::vector<const FormatInfo *> listed;
    for (const FormatInfo &info : Formats) {
        if (!writtenOnly || info.isWritten())
            listed.push_back(&info);
    }
    return listed;
}

// Points at the options stored inside the rows, so nothing is copied and the caller owns none of
// them.
std::vector<const FormatOption *> formatOptions()
{
    std::vector<const FormatOption *> options;
    for (const FormatInfo &info : Formats) {
        for (const FormatOption &option : info.options)
            options.push_back(&option);
    }
    return options;
}

InputName parseInputName(const QString &text)
{
    // One letter before the colon is a drive ("D:app.bin", "C:\fw\app.bin"), never a format.
    const int colon = text.indexOf(QLatin1Char(':'));
    // Without a colon, indexOf gives -1, which fails the same test as a drive letter's 1. Only the
    // first colon counts: "hex:C:\fw\boot.txt" splits at 3 and leaves "C:\fw\boot.txt" as the
    // path.
    const std::optional<ImageFormat> format
            = colon > 1 ? formatNamed(text.left(colon)) : std::nullopt;
    // An unknown prefix is taken as part of the file's name, so the whole text is kept: "./hex:fw"
    // looks up "./hex", finds no format and stays a path.
    if (!format)
        return { text, std::nullopt };
    return { text.mid(colon + 1), format };
}

DecodedImage decodeImageFile(ImageFormat format, const QString &path,
                             const DecodeOptions &options)
{
    const FormatInfo &info = formatInfo(format);
    // Raw images have no decoder, so they come back as a refused image with a reason, not as a
    // call through a null pointer.
    if (!info.decode)
        return refusedImage(readProblem(ReadProblemCode::NoAddresses));
    return info.decode(path, options);
}

// Null is an ordinary answer here, for a format whose row has no makeSink; makeSink below relies
// on it to choose the raw sink.
std::unique_ptr<AddressedSink> makeAddressedSink(ImageFormat format, QIODevice &device,
                                                 const SinkOptions &options)
{
    const FormatInfo &info = formatInfo(format);
    return info.makeSink ? info.makeSink(device, options) : nullptr;
}

// Null tells the caller that the format has no text records to encode in pieces, as with UF2,
// though makeAddressedSink may still give it a sink.
std::unique_ptr<TextRecordSink> makeRecordSink(ImageFormat format, QIODevice &device,
                                               const SinkOptions &options)
{
    const FormatInfo &info = formatInfo(format);
    return info.makeRecordSink ? info.makeRecordSink(device, options) : nullptr;
}

std::unique_ptr<ImageSink> makeSink(ImageFormat format, QIODevice &device,
                                    const SinkOptions &options)
{
    // The sink moves out as a pointer to its base class ImageSink. When there is no addressed
    // sink, control falls through to the RawSink, which is given the device but no options.
    if (std::unique_ptr<AddressedSink> sink = makeAddressedSink(format, device, options))
        return sink;
    return std::make_unique<RawSink>(device);
}
