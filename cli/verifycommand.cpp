/*
 * Checks a merged image's header fields, its stored checksums and, for a readback, the erased
 * tail, then prints a verdict as text or JSON. runVerify parses the options before it loads the
 * input, has checkInputImage check the header block, and passes the image size found there to
 * findChecksums, which bounds the checksum ranges by it. Both results then go to one of the two
 * printers. A step that cannot go on yields an exit status, which runVerify returns at once; a
 * mismatch is not such a stop but a result, and is reported in full.
 */
#include "cli/checksumoption.h"
#include "cli/commandline.h"
#include "cli/commands.h"

#include "io/numbertext.h"
#include "merge/checksumpass.h"
#include "merge/filechecksum.h"
#include "merge/headerblock.h"
#include "merge/imagecheck.h"
#include "merge/mergeplan.h"
#include "formats/sparseimage.h"

#include <QCommandLineOption>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <vector>
#include <QTextStream>

namespace {

// Prints nothing for a field that matches, so the report names only the wrong ones.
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
        "at 380 is its complement. A file of any format but raw is decoded first, its\n"
        "holes and the rest up to its length field filled with 0xFF (or --fill's byte); IMAGE\n"
        "may be '-' (standard input) or carry a format prefix (hex:IMAGE). With --readback,\n"
        "IMAGE is a flash readback: the image is its first length-field bytes and the rest\n"
        "must be erased (0xFF, or --fill's byte). Exit status 0 when valid, 1 when not, 2\n"
        "when the file cannot be read, is malformed or is shorter than 384 bytes. Each\n"
        "--checksum also checks a value stored in the image: LO, HI and ADDR are offsets in\n"
        "a raw file and addresses in a file that has them.";

// A stored checksum as verify finds it: the value over its range, and the value stored.
struct ChecksumFound
{
    StoredChecksum checksum; // in offsets of the image
    quint32 computed = 0;
    quint32 stored = 0;

    bool matches() const { return computed == stored; }
};

// What verify finds of every --checksum, and where the image's offset 0 lies.
struct ChecksumsFound
{
    std::vector<ChecksumFound> found;
    // Zero for raw input, where typed positions are offsets already; otherwise the lowest decoded
    // address, which is taken off typed addresses and handed to the printers.
    qint64 base = 0;

    bool allMatch() const
    {
        // True for an empty list, so without --checksum the verdict rests on the header and
        // readback check alone.
        return std::all_of(found.begin(), found.end(),
                           [](const ChecksumFound &one) { return one.matches(); });
    }
};

void printChecksums(QTextStream &out, const ChecksumsFound &checksums)
{
    for (const ChecksumFound &one : checksums.found) {
        out << checksumLine(one.checksum, checksums.base, one.computed) << '\n';
        if (!one.matches())
            out << one.checksum.algorithm->name << " value is wrong: expected "
                << checksumValueText(*one.checksum.algorithm, one.computed) << ", stored "
                << checksumValueText(*one.checksum.algorithm, one.stored) << '\n';
    }
}

// Why a typed checksum cannot be checked in an image of length bytes; empty when it can.
QString uncheckable(const ChecksumOption &option, const StoredChecksum &checksum, qint64 length)
{
    const ByteRange image { 0, length };
    const QString name = QStringLiteral("verify: --checksum ") + option.text;
    // A range lies inside when cutting it to the image changes nothing. In an image of 1000 bytes,
    // 900..1100 is cut to 900..1000 and refused; an address below the base has become a negative
    // offset and fails the same way.
    if (!(image.intersected(checksum.range) == checksum.range)
        || !(image.intersected(checksum.stored()) == checksum.stored()))
        return name + QStringLiteral(": the range and the stored bytes must lie inside the image");
    // Storing the value would change the very bytes it is computed over.
    if (checksum.range.overlaps(checksum.stored()))
        return name + QStringLiteral(": the range holds the checksum's own stored bytes");
    // With a word size of 4, a range of 10 bytes is refused, as 2 are left over.
    if (checksum.range.size() % checksum.algorithm->wordSize != 0)
        return name + QStringLiteral(": %1 takes whole 32-bit words")
                              .arg(QLatin1String(checksum.algorithm->name));
    return QString();
}

// Every typed --checksum, or the exit status of the usage error printed for one that does not
// parse.
std::variant<QVector<ChecksumOption>, int> parseChecksums(CommandContext &context,
                                                          const QStringList &typed)
{
    QVector<ChecksumOption> options;
    for (const QString &text : typed) {
        const ChecksumOptionParse parse = parseChecksumOption(text);
        if (!parse.option)
            return context.fail(ExitUsage,
                                QStringLiteral("verify: ") + checksumOptionProblemText(parse));
        options.append(*parse.option);
    }
    return options;
}

// Checks every --checksum in the length bytes of input, its holes read as fill; the exit
// status when it cannot.
std::optional<int> findChecksums(CommandContext &context, const QVector<ChecksumOption> &options,
                                 const InputImage &input, qint64 length, quint8 fill,
                                 ChecksumsFound *checksums)
{
    checksums->base = input.decoded ? qint64(input.decoded->lowest()) : 0;
    QVector<StoredChecksum> wanted;
    for (const ChecksumOption &option : options) {
        StoredChecksum checksum = option.checksum;
        // Moves the copy from addresses to image offsets; option keeps the typed text for
        // messages. With a base of 0x08000000, the range 0x08000200..0x08000400 stored at
        // 0x08000400 becomes 0x200..0x400 stored at 0x400.
        checksum.range = checksum.range.shifted(-checksums->base);
        checksum.at -= checksums->base;
        const QString problem = uncheckable(option, checksum, length);
        if (!problem.isEmpty())
            return context.fail(ExitUsage, problem);
        wanted.append(checksum);
    }
    if (wanted.isEmpty())
        return std::nullopt;
    // One pass over the input serves all the checksums. Its results are fetched by index, so the
    // order of wanted must stay as it is until the loop below is done.
    ChecksumPass pass(wanted);
    if (passInput(input.path, input.decoded, length, pass, fill) != StreamStatus::Ok)
        return context.fail(ExitUsage, QStringLiteral("verify: %1: cannot be read in full")
                                               .arg(input.shownPath()));
    for (int i = 0; i < wanted.size(); ++i) {
        const ChecksumFound one { wanted[i], pass.takenValue(i),
                                  storedValue(wanted[i], pass.storedBytes(i)) };
        checksums->found.push_back(one);
    }
    return std::nullopt;
}

// The header block of input checked, and with isReadback the erased rest after the image too.
ReadbackCheck checkInputImage(const InputImage &input, bool isReadback, quint8 fill)
{
    if (isReadback)
        return checkReadback(input.path, input.size, input.decoded, fill);
    ReadbackCheck readback;
    // A raw file is the image from end to end, so its length equals input.size and checkImage gets
    // the whole file. A decoded file may have a shorter length: with 4096 bytes decoded and a
    // length of 1000, checkReadback is called, and only the image part of its result is kept. A
    // length past input.size goes to checkImage unchanged.
    const qint64 length = input.decoded ? decodedImageLength(*input.decoded, fill) : input.size;
    // Decoded bytes past the length field are fill, which is checked as a readback's tail.
    readback.image = length < input.size
            ? checkReadback(input.path, input.size, input.decoded, fill).image
            : checkImage(input.path, length, input.decoded, fill);
    return readback;
}

void printReport(QTextStream &out, const ReadbackCheck &readback, bool isReadback,
                 const ChecksumsFound &checksums)
{
    const ImageCheck &check = readback.image;
    out << "length: " << check.size << " (" << hexText(quint32(check.size), 8) << ")\n"
        << "crc: " << hexText(check.computedCrc, 8) << '\n';
    reportField(out, "length", check.lengthMatches(), quint32(check.size), check.storedLength);
    reportField(out, "crc", check.crcMatches(), check.computedCrc, check.storedCrc);
    // The third field holds the bitwise complement of the CRC: a computed CRC of 0x12345678
    // expects 0xEDCBA987 here.
    reportField(out, "inverted crc", check.invertedCrcMatches(), ~check.computedCrc,
                check.storedInvertedCrc);
    // A negative dirtyOffset means that no byte after the image differed from the fill.
    if (isReadback && readback.dirtyOffset >= 0)
        out << "not erased: byte " << hexText(readback.dirtyValue, 2) << " at offset "
            << hexText(quint32(readback.dirtyOffset), 8) << " (" << readback.dirtyOffset
            << "), after the image\n";
    else if (isReadback)
        out << "erased: " << countedText(readback.erasedBytes, "byte", "bytes")
            << " after the image\n";
    printChecksums(out, checksums);
    // The same condition gives the JSON field valid and the exit status of runVerify. The three
    // must change together, or a script sees a verdict that the status contradicts.
    out << (readback.isValid() && checksums.allMatch() ? "OK\n" : "INVALID\n") << Qt::flush;
}

void printJson(QTextStream &out, const QString &path, const ReadbackCheck &readback,
               bool isReadback, const ChecksumsFound &checksums)
{
    const ImageCheck &check = readback.image;
    // The CRCs are unsigned 32-bit values, widened to qint64 so that one with its top bit set
    // stays positive: 0xFFFFFFFF is written as 4294967295, not -1.
    QJsonObject object { { "path", path },
                         { "length", check.size },
                         { "crc", qint64(check.computedCrc) },
                         { "crcText", hexText(check.computedCrc, 8) },
                         { "complement", qint64(quint32(~check.computedCrc)) },
                         { "storedLength", qint64(check.storedLength) },
                         { "storedCrc", qint64(check.storedCrc) },
                         { "storedComplement", qint64(check.storedInvertedCrc) },
                         { "valid", readback.isValid() && checksums.allMatch() } };
    QJsonArray found;
    for (const ChecksumFound &one : checksums.found) {
        // Hides the outer object inside the loop, so these inserts go to the entry of one checksum
        // and not to the report.
        QJsonObject object = checksumObject(one.checksum, checksums.base, one.computed);
        object.insert(QStringLiteral("stored"), qint64(one.stored));
        object.insert(QStringLiteral("matches"), one.matches());
        found.append(object);
    }
    // Present even without --checksum, as an empty array, whereas the readback key appears only
    // with --readback.
    object.insert(QStringLiteral("checksums"), found);
    // notErasedAt is null when the whole tail is erased, since any number there would read as an
    // offset.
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
                                                           "the rest must be erased (all --fill)."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print the result as one JSON object."));
    const QCommandLineOption checksumOption(
            QStringLiteral("checksum"),
            QStringLiteral("Check that ALGO's checksum of LO to HI - 1 is stored at ADDR, "
                           "little-endian (big-endian with ,be); may be given again."),
            QStringLiteral("ALGO:LO..HI@ADDR[,be]"));
    const QCommandLineOption fillOption(
            QStringLiteral("fill"),
            QStringLiteral("The byte of the holes of a hex, S-record or UF2 IMAGE and of the "
                           "erased tail of a readback (decimal or 0x..., default 0xFF)."),
            QStringLiteral("BYTE"));
    const std::variant<SingleFileCommand, int> parsed = parseSingleFileCommand(
            context, QStringLiteral("verify"), QString::fromLatin1(Description),
            QStringLiteral("IMAGE"), QStringLiteral("The merged image."),
            { readbackOption, jsonOption, checksumOption, fillOption });
    // An int in the variant means that there is nothing left to do here; it is the exit status to
    // pass on.
    if (const int *done = std::get_if<int>(&parsed))
        return *done;
    const SingleFileCommand &typed = std::get<SingleFileCommand>(parsed);
    // The options first: a mistyped one is told even of an image that cannot be read.
    const QString fillText
            = typed.values.value(QStringLiteral("fill")).value(0, QStringLiteral("0xFF"));
    const std::optional<qint64> parsedFill = parseByteValue(fillText);
    if (!parsedFill)
        return context.fail(ExitUsage, QStringLiteral("verify: invalid --fill '%1' (decimal or "
                                                      "0x..., 0 to 255)")
                                               .arg(fillText));
    const quint8 fill = quint8(*parsedFill);
    const bool isReadback = typed.given.contains(QStringLiteral("readback"));
    if (isReadback && typed.given.contains(QStringLiteral("byte-swap")))
        return context.fail(ExitUsage, QStringLiteral("verify: --byte-swap cannot go with "
                                                      "--readback: a device holds the words "
                                                      "as they were before the swap"));
    // Only the syntax is judged at this point. Whether a range fits depends on the base and length
    // of the image, so findChecksums tests that after loading.
    const std::variant<QVector<ChecksumOption>, int> typedChecksums
            = parseChecksums(context, typed.values.value(QStringLiteral("checksum")));
    if (const int *done = std::get_if<int>(&typedChecksums))
        return *done;

    const std::variant<InputImage, int> loaded = loadSingleFile(context, typed);
    if (const int *done = std::get_if<int>(&loaded))
        return *done;
    const InputImage &input = std::get<InputImage>(loaded);
    const ReadbackCheck readback = checkInputImage(input, isReadback, fill);
    // This test must come before the general one: the next condition holds for a short image too
    // and would report a read failure instead of the size.
    if (!readback.image.readable && readback.image.size < HeaderEnd)
        return context.fail(ExitUsage,
                            QStringLiteral("verify: %1: the image is %2 bytes; the header block "
                                           "needs %3")
                                    .arg(input.shownPath())
                                    .arg(readback.image.size)
                                    .arg(HeaderEnd));
    if (!readback.image.readable)
        return context.fail(ExitUsage,
                            QStringLiteral("verify: %1: cannot be read in full")
                                    .arg(input.shownPath()));
    ChecksumsFound checksums;
    // The bound is the size of the checked image, not of the file: in a 1 MiB readback whose image
    // takes 4096 bytes, a checksum stored at 0x2000 is refused, as it lies in the tail. An empty
    // result means that the checksums were computed, not that they match.
    if (const std::optional<int> refused =
                findChecksums(context, std::get<QVector<ChecksumOption>>(typedChecksums), input,
                              readback.image.size, fill, &checksums))
        return *refused;
    if (typed.given.contains(QStringLiteral("json")))
        printJson(context.out(), input.shownPath(), readback, isReadback, checksums);
    else
        printReport(context.out(), readback, isReadback, checksums);
    // ExitFailure is for an image that was read and found wrong; the refusals worded in this
    // function go out with ExitUsage, so a caller can tell the two apart.
    return readback.isValid() && checksums.allMatch() ? ExitOk : ExitFailure;
}
