#include "cli/commandline.h"
#include "cli/standardinput.h"

#include "io/filehelpers.h"
#include "merge/headerblock.h"
#include "merge/imagecheck.h"
#include "formats/sparseimage.h"

#include <QTextStream>

namespace {

QString hex(quint32 value)
{
    return hex8(static_cast<qint32>(value));
}

void reportField(const char *name, bool matches, quint32 expected, quint32 stored)
{
    if (!matches)
        standardOutput() << name << " field is wrong: expected " << hex(expected) << ", stored "
                         << hex(stored) << '\n';
}

} // namespace

int runVerify(const QStringList &arguments)
{
    StandardInput standardInput;
    const std::variant<InputImage, int> parsed = parseSingleFileCommand(
            arguments, standardInput, QStringLiteral("verify"),
            QStringLiteral(
                    "Checks a merged image: the length field at 372 equals the file's length, the CRC at\n"
                    "376 equals the CRC-32 of the image with bytes 372 to 383 set to 0xFF, and the field\n"
                    "at 380 is its complement. A hex, S-record or ELF file is decoded first; IMAGE may be\n"
                    "'-' (standard input) or carry a format prefix (hex:IMAGE). Exit status 0\n"
                    "when valid, 1 when not, 2 when the file cannot be read, is malformed or is shorter\n"
                    "than 384 bytes."),
            QStringLiteral("IMAGE"), QStringLiteral("The merged image."));
    if (const int *done = std::get_if<int>(&parsed))
        return *done;
    const InputImage &input = std::get<InputImage>(parsed);
    const qint64 length = input.decoded ? decodedImageLength(*input.decoded) : input.size;
    const ImageCheck check = checkImage(input.path, length, input.decoded);
    if (!check.readable)
        return fail(ExitUsage, QStringLiteral("verify: %1: cannot be read in full or shorter than %2 bytes")
                                       .arg(input.shownPath()).arg(HeaderEnd));

    standardOutput() << "length: " << check.size << " (" << hex(quint32(check.size)) << ")\n"
                     << "crc: " << hex(check.computedCrc) << '\n';
    reportField("length", check.lengthMatches(), quint32(check.size), check.storedLength);
    reportField("crc", check.crcMatches(), check.computedCrc, check.storedCrc);
    reportField("inverted crc", check.invertedCrcMatches(), ~check.computedCrc,
                check.storedInvertedCrc);
    standardOutput() << (check.isValid() ? "OK\n" : "INVALID\n") << Qt::flush;
    return check.isValid() ? ExitOk : ExitFailure;
}
