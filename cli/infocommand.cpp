/*
 * Reports what each given file holds, as text or as one JSON object per line. runInfo parses the
 * options once into a ReadOptions and calls describeFile for each file in turn; that loads the
 * file, undoes a byte swap, measures it into a FileReport, and hands this to one of the two
 * printers. A file that cannot be read does not stop those after it, but it does turn the exit
 * status into a failure.
 */
#include "cli/commandline.h"
#include "cli/commands.h"

#include "io/numbertext.h"
#include "formats/uf2families.h"
#include "merge/imagesummary.h"
#include "cli/formathelp.h"
#include "cli/inputoptions.h"
#include "cli/uf2output.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The regions listed one by one; the rest are counted.
constexpr int ListedRegions = 20;

// runInfo puts ListedRegions in place of %1, so the help follows the constant.
const char Description[] =
        "Prints what each FILE holds: its format; each region of bytes as 0xLO..0xHI (N bytes), "
        "the first %1 of them and then a count of the rest; its holes, when it has any; its "
        "start address; the family of a UF2 file, and how many of its blocks were skipped (not for "
        "the main flash, or tagged 'ignore this block'); its header block at 372 (absent when the length field differs from the "
        "image's length, else valid, or invalid naming the field), and the header block's CRC "
        "and zlib's crc32 of the decoded image, holes as 0xFF. A raw file's regions are "
        "offsets. Each file is read piece by piece; FILE may be '-' (standard input) or carry a "
        "format prefix (hex:FILE). Exit status 0 when every file was read, 2 when one could not "
        "be.";

// What is printed of one file. describeFile fills it in step by step, the regions and the summary
// from the finished input, and the printers only read it.
struct FileReport
{
    // As typed, a format prefix included.
    QString path;
    InputImage input;
    QVector<ByteRange> regions;
    ImageSummary summary;
};

// Adds up the gaps between neighbours, so the regions must be ascending and must not overlap.
// 0..0x100, 0x180..0x200 and 0x300..0x400 give 0x80 + 0x100 = 384 bytes; a single region or none
// gives 0.
qint64 holeBytes(const QVector<ByteRange> &regions)
{
    qint64 holes = 0;
    for (int i = 1; i < regions.size(); ++i)
        holes += regions[i].begin - regions[i - 1].end;
    return holes;
}

// "absent", "valid" or "invalid", and the field at fault.
QString headerState(const ImageCheck &header, QString *field)
{
    // A length that does not match means that those bytes are not taken for a header at all, so
    // the state is absent rather than invalid.
    if (!header.readable || !header.lengthMatches())
        return QStringLiteral("absent");
    // One field is named at most, and the crc goes before its inverted copy. *field must be empty
    // on entry, because the last line decides between valid and invalid by it.
    if (!header.crcMatches())
        *field = QStringLiteral("crc");
    else if (!header.invertedCrcMatches())
        *field = QStringLiteral("inverted crc");
    return field->isEmpty() ? QStringLiteral("valid") : QStringLiteral("invalid");
}

void printText(QTextStream &out, const FileReport &file)
{
    out << "file: " << file.path << '\n'
        << "format: " << nameOfFormat(file.input.format) << '\n'
        << "regions: " << file.regions.size() << '\n';
    for (int i = 0; i < file.regions.size() && i < ListedRegions; ++i)
        out << "  " << rangeText(file.regions[i]) << " ("
            << countedText(file.regions[i].size(), "byte", "bytes") << ")\n";
    // With 23 regions, 20 are listed and this line says "... and 3 more".
    if (file.regions.size() > ListedRegions)
        out << "  ... and " << file.regions.size() - ListedRegions << " more\n";
    // Regions lie apart, so there is one hole fewer than there are regions.
    if (file.regions.size() > 1)
        out << "holes: " << file.regions.size() - 1 << " ("
            << countedText(holeBytes(file.regions), "byte", "bytes") << ")\n";
    out << "start: "
        << (file.input.start ? hexText(file.input.start->linear(), 8) : QStringLiteral("none"))
        << '\n';
    if (file.input.uf2Family)
        out << "uf2 family: " << uf2FamilyText(*file.input.uf2Family) << '\n';
    if (file.input.uf2Skipped > 0)
        out << "uf2 skipped blocks: " << file.input.uf2Skipped << '\n';
    const ImageCheck &header = file.summary.header;
    QString field;
    const QString state = headerState(header, &field);
    out << "header: " << state;
    if (state == QLatin1String("invalid"))
        out << " " << field << " field";
    // The text leaves out the stored values of an absent header, while the JSON gives them
    // whenever the header could be read.
    if (state != QLatin1String("absent"))
        out << ", length " << header.storedLength << ", crc " << hexText(header.storedCrc, 8);
    out << '\n'
        << "crc header: " << hexText(file.summary.headerCrc, 8) << '\n'
        << "crc crc32: " << hexText(file.summary.zlibCrc, 8) << '\n';
}

void printJson(QTextStream &out, const FileReport &file)
{
    QJsonArray regions;
    // The list is cut at the same limit as the text, but without a line for the rest: a reader
    // compares regionCount with the length of the array.
    for (int i = 0; i < file.regions.size() && i < ListedRegions; ++i)
        regions.append(rangeJson(file.regions[i]));
    const ImageCheck &header = file.summary.header;
    QString field;
    QJsonObject headerObject { { "state", headerState(header, &field) } };
    if (!field.isEmpty())
        headerObject.insert(QStringLiteral("field"), field);
    // Depends on readable, not on the state, so a header called absent for its length still shows
    // the values that were found.
    if (header.readable) {
        headerObject.insert(QStringLiteral("length"), qint64(header.storedLength));
        headerObject.insert(QStringLiteral("crc"), hexText(header.storedCrc, 8));
        headerObject.insert(QStringLiteral("computedCrc"), hexText(header.computedCrc, 8));
    }
    QJsonObject object {
        { "path", file.path },
        { "format", nameOfFormat(file.input.format) },
        { "length", file.summary.header.size },
        { "regionCount", file.regions.size() },
        { "regions", regions },
        { "holes", file.regions.size() > 1 ? file.regions.size() - 1 : 0 },
        { "holeBytes", holeBytes(file.regions) },
        { "start",
          file.input.start ? QJsonValue(hexText(file.input.start->linear(), 8)) : QJsonValue() },
        { "header", headerObject },
        { "crc",
          QJsonObject { { "header", hexText(file.summary.headerCrc, 8) },
                        { "crc32", hexText(file.summary.zlibCrc, 8) } } }
    };
    if (file.input.uf2Family)
        object.insert(QStringLiteral("uf2Family"), uf2FamilyText(*file.input.uf2Family));
    if (file.input.uf2Skipped > 0)
        object.insert(QStringLiteral("uf2SkippedBlocks"), qint64(file.input.uf2Skipped));
    // The compact form has no line breaks, which keeps one object to a line, and Qt::endl flushes
    // the stream after each.
    out << QJsonDocument(object).toJson(QJsonDocument::Compact) << Qt::endl;
}

// How every file is read: its format, the UF2 family, the formats' own options and the words
// --byte-swap turns back.
struct ReadOptions
{
    std::optional<ImageFormat> forced;
    std::optional<quint32> uf2Family;
    FormatOptionValues formatOptions;
    // One byte has no order to turn round, so 1 leaves the data as it is.
    int byteSwap = 1;
};

// Reads one typed file; false (after printing why) when it cannot be read.
bool describeFile(CommandContext &context, const QString &typed, const ReadOptions &read,
                  bool json, bool first)
{
    FileReport file;
    file.path = typed;
    DecodeOptions decoding;
    decoding.uf2Family = read.uf2Family;
    decoding.anySpan = true; // nothing is built of it
    decoding.formatOptions = read.formatOptions;
    file.input = loadTypedInput(typed, read.forced, context.standardInput(), decoding);
    if (!file.input.problem.isNone()) {
        // The status that fail() is given here is not passed on; the false result is what makes
        // runInfo set its own.
        context.fail(ExitUsage, QStringLiteral("info: ") + inputProblemText(file.input));
        return false;
    }
    for (const QString &warning : readWarnings(file.input))
        context.warn(warning);
    // Must come before the regions and the summary are taken, since both are to describe the bytes
    // turned back. A result that tests true means failure here, the reverse of what this function
    // returns.
    if (swapInputBack(context, QStringLiteral("info"), &file.input, read.byteSwap))
        return false;
    file.regions = dataRanges(file.input);
    file.summary = summarizeImage(file.input.path, file.input.decoded, file.input.size);
    // The summary reads the data, so a file that loaded well can still fail at this point. Nothing
    // has been printed of it yet, so no half report is left behind.
    if (file.summary.status != StreamStatus::Ok) {
        context.fail(ExitUsage, QStringLiteral("info: %1: read failed or the file changed")
                                        .arg(file.input.shownPath()));
        return false;
    }
    if (json) {
        printJson(context.out(), file);
        return true;
    }
    // A blank line sets text reports apart. JSON returns above without one, as its objects are
    // already one to a line.
    if (!first)
        context.out() << '\n';
    printText(context.out(), file);
    // Sends the report out before the next file is read, which may take long or fail.
    context.out().flush();
    return true;
}

} // namespace

int runInfo(CommandContext &context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            wrappedText(QString::fromLatin1(Description).arg(ListedRegions)));
    parser.addPositionalArgument(QStringLiteral("info"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The files."),
                                 QStringLiteral("FILE..."));
    const QCommandLineOption format(
            QStringLiteral("format"),
            QStringLiteral("Read every FILE as <FORMAT> (%1), whatever it holds.")
                    .arg(formatChoices(false)),
            QStringLiteral("FORMAT"));
    const QCommandLineOption family = uf2FamilyOption(QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object per file, one a line."));
    const QCommandLineOption swap = byteSwapOption(
            QStringLiteral("Read every FILE with every <N>-byte word (2, 4 or 8) turned round, "
                           "as merge --byte-swap N wrote it, counted from address 0."));
    // A value means that the command is already finished, and it is the exit status to return.
    if (const std::optional<int> done = parseCommand(
                context, parser,
                QList<QCommandLineOption> { format, family, swap, json } + formatOwnOptions(),
                QStringLiteral("info FILE...")))
        return *done;
    const QStringList files = typedFiles(parser);
    if (files.isEmpty())
        return context.fail(ExitUsage, QStringLiteral("info: give at least one FILE"));
    // Needed beside the result, because an empty format is also what an absent --format gives;
    // known tells that apart from a name that was not recognised.
    bool known = true;
    ReadOptions read;
    read.forced = namedFormat(context, parser, format, QStringLiteral("info"), &known);
    if (!known)
        return ExitUsage;
    // The value is parsed only when the option was given, and assigned within the condition: an
    // empty result then means that it was refused.
    if (parser.isSet(family)
        && !(read.uf2Family = parseUf2FamilyOption(context, parser.value(family),
                                                    QStringLiteral("info"))))
        return ExitUsage;
    const std::optional<FormatOptionValues> formatValues
            = takeFormatOptions(context, parser, QStringLiteral("info"));
    if (!formatValues)
        return ExitUsage;
    read.formatOptions = *formatValues;
    const std::optional<int> swapped = takeByteSwap(context, parser, swap, QStringLiteral("info"));
    if (!swapped)
        return ExitUsage;
    read.byteSwap = *swapped;
    // Changed only by a failure and never set back, so one unreadable file among several decides
    // the status even if the last one is read well.
    int status = ExitOk;
    for (int i = 0; i < files.size(); ++i) {
        if (!describeFile(context, files[i], read, parser.isSet(json), i == 0))
            status = ExitUsage;
    }
    return status;
}
