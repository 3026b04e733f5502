#include "cli/commandline.h"
#include "cli/commands.h"

#include "io/numbertext.h"
#include "merge/headerblock.h"
#include "merge/imagecheck.h"
#include "formats/sparseimage.h"

#include <QCommandLineOption>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

void reportField(QTextStream &out, const char *name, bool matches, quint32 expected, quint32 stored)
{
    if (!matches)
        out << name << " field is wrong: expected " << hexText(expected, 8) << ", stored "
            << hexText(stored, 8) << '\n';
}

} // namespace

namespace {

const char Description[] =
        "Checks a merged image: the length field at 372 equals the file's length, the CRC at\n"
        "376 equals the CRC-32 of the image with bytes 372 to 383 set to 0xFF, and the field\n"
        "at 380 is its complement. A hex, S-record or ELF file is decoded first, filled with\n"
        "0xFF up to its length field; IMAGE may be '-' (standard input) or carry a format\n"
        "prefix (hex:IMAGE). With --readback, IMAGE is a flash readback: the image is its\n"
        "first length-field bytes and the rest must be erased (0xFF). Exit status 0 when\n"
        "valid, 1 when not, 2 when the file cannot be read, is malformed or is shorter than\n"
        "384 bytes.";

void printReport(QTextStream &out, const ReadbackCheck &readback, bool isReadback)
{
    const ImageCheck &check = readback.image;
    out << "length: " << check.size << " (" << hexText(quint32(check.size), 8) << ")\n"
        << "crc: " << hexText(check.computedCrc, 8) << '\n';
    reportField(out, "length", check.lengthMatches(), quint32(check.size), check.storedLength);
    reportField(out, "crc", check.crcMatches(), check.computedCrc, check.storedCrc);
    reportField(out, "inverted crc", check.invertedCrcMatches(), ~check.computedCrc,
                check.storedInvertedCrc);
    if (isReadback && readback.dirtyOffset >= 0)
        out << "not erased: byte " << hexText(readback.dirtyValue, 2) << " at offset "
            << hexText(quint32(readback.dirtyOffset), 8) << " (" << readback.dirtyOffset
            << "), after the image\n";
    else if (isReadback)
        out << "erased: " << readback.erasedBytes << " bytes after the image\n";
    out << (readback.isValid() ? "OK\n" : "INVALID\n") << Qt::flush;
}

void printJson(QTextStream &out, const QString &path, const ReadbackCheck &readback,
               bool isReadback)
{
    const ImageCheck &check = readback.image;
    QJsonObject object { { "path", path },
                         { "length", check.size },
                         { "crc", qint64(check.computedCrc) },
                         { "crcText", hexText(check.computedCrc, 8) },
                         { "complement", qint64(quint32(~check.computedCrc)) },
                         { "storedLength", qint64(check.storedLength) },
                         { "storedCrc", qint64(check.storedCrc) },
                         { "storedComplement", qint64(check.storedInvertedCrc) },
                         { "valid", readback.isValid() } };
    if (isReadback)
        object.insert(
                QStringLiteral("readback"),
                QJsonObject { { "erasedBytes", readback.erasedBytes },
                              { "notErasedAt",
                                readback.dirtyOffset < 0 ? QJsonValue()
                                                         : QJsonValue(readback.dirtyOffset) } });
    out << QJsonDocument(object).toJson(QJsonDocument::Compact) << Qt::endl;
}

} // namespace

int runVerify(CommandContext &context)
{
    const QCommandLineOption readbackOption(QStringLiteral("readback"),
                                            QStringLiteral("IMAGE is a flash readback: the image "
                                                           "is its first length-field bytes, and "
                                                           "the rest must be erased (0xFF)."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the result as one JSON object."));
    QStringList given;
    const std::variant<InputImage, int> parsed = parseSingleFileCommand(
            context, QStringLiteral("verify"), QString::fromLatin1(Description),
            QStringLiteral("IMAGE"), QStringLiteral("The merged image."),
            { readbackOption, jsonOption }, &given);
    if (const int *done = std::get_if<int>(&parsed))
        return *done;
    const InputImage &input = std::get<InputImage>(parsed);
    const bool isReadback = given.contains(QStringLiteral("readback"));
    ReadbackCheck readback;
    if (isReadback) {
        readback = checkReadback(input.path, input.size, input.decoded);
    } else {
        const qint64 length = input.decoded ? decodedImageLength(*input.decoded) : input.size;
        readback.image = checkImage(input.path, length, input.decoded);
    }
    if (!readback.image.readable)
        return context.fail(
                ExitUsage,
                QStringLiteral("verify: %1: cannot be read in full or shorter than %2 bytes")
                        .arg(input.shownPath())
                        .arg(HeaderEnd));
    if (given.contains(QStringLiteral("json")))
        printJson(context.out(), input.shownPath(), readback, isReadback);
    else
        printReport(context.out(), readback, isReadback);
    return readback.isValid() ? ExitOk : ExitFailure;
}
