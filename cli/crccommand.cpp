#include "cli/checksumoption.h"
#include "cli/commandline.h"
#include "cli/commands.h"

#include "formats/sparseimage.h"
#include "io/numbertext.h"
#include "merge/checksumpass.h"
#include "merge/filechecksum.h"

#include <QTextStream>

namespace {

const char Description[] =
        "Prints a checksum of FILE, by default the CRC-32 as the header block stores it\n"
        "(register from 0, no final inversion), as 0x and one upper-case hexadecimal digit\n"
        "per four bits. For a file of any format but raw it is the checksum of the decoded\n"
        "bytes, lowest to highest address, holes as 0xFF. FILE may be '-' (standard\n"
        "input) or carry a format prefix (hex:FILE). 'quorvel-cli help checksums' lists the\n"
        "algorithms.";

// Where the image's offset 0 lies: its lowest address, or 0 for a raw file.
qint64 baseOf(const InputImage &input)
{
    return input.decoded ? qint64(input.decoded->lowest()) : 0;
}

// The value over range (offsets), or over the whole image without one; false when it cannot be
// read in full.
bool checksumOf(const InputImage &input, const ChecksumAlgorithm &algorithm,
                const std::optional<ByteRange> &range, quint32 *value)
{
    if (!range)
        return checksumInput(input.path, input.decoded, input.size, {}, value, algorithm)
                == StreamStatus::Ok;
    // A pass needs a place for the value; none is stored here, so the range's start will do.
    ChecksumPass pass({ { &algorithm, *range, range->begin, false } });
    if (passInput(input.path, input.decoded, input.size, pass) != StreamStatus::Ok)
        return false;
    *value = pass.takenValue(0);
    return true;
}

enum class RangeProblem {
    None,
    OutsideImage, // reaches below or past the image
    NotWholeWords // not a whole number of a word-wise algorithm's words
};

// Whether typed, a --range in the image's addresses, can be taken over input.
RangeProblem checkRange(const ByteRange &typed, const InputImage &input,
                        const ChecksumAlgorithm &algorithm)
{
    const qint64 base = baseOf(input);
    if (typed.begin < base || typed.end > base + input.size)
        return RangeProblem::OutsideImage;
    if (typed.size() % algorithm.wordSize != 0)
        return RangeProblem::NotWholeWords;
    return RangeProblem::None;
}

// What crc says of a --range, typed as text, that it cannot take over input.
QString rangeProblemText(RangeProblem problem, const QString &text, const InputImage &input,
                         const ChecksumAlgorithm &algorithm)
{
    const qint64 base = baseOf(input);
    switch (problem) {
    case RangeProblem::OutsideImage:
        return QStringLiteral("--range %1 reaches outside %2, which holds %3 to %4")
                .arg(text, input.shownPath(), hexText(quint64(base), 8),
                     hexText(quint64(base + input.size), 8));
    case RangeProblem::NotWholeWords:
        return QStringLiteral("--range %1: %2 takes whole 32-bit words")
                .arg(text, QLatin1String(algorithm.name));
    case RangeProblem::None:
        break;
    }
    return QString();
}

} // namespace

int runCrc(CommandContext &context)
{
    const QCommandLineOption algorithmOption(
            QStringLiteral("algorithm"),
            QStringLiteral("The checksum to print (default: header); 'help checksums' lists them."),
            QStringLiteral("ALGO"));
    const QCommandLineOption rangeOption(
            QStringLiteral("range"),
            QStringLiteral("Only the bytes LO to HI - 1: offsets in a raw file, addresses in a "
                           "file that has them (HI up to 0x100000000)."),
            QStringLiteral("LO..HI"));
    const std::variant<SingleFileCommand, int> parsed = parseSingleFileCommand(
            context, QStringLiteral("crc"), QString::fromLatin1(Description),
            QStringLiteral("FILE"), QStringLiteral("The file."), { algorithmOption, rangeOption });
    if (const int *done = std::get_if<int>(&parsed))
        return *done;
    const SingleFileCommand &typed = std::get<SingleFileCommand>(parsed);
    // The options first: a mistyped one is told even of a file that cannot be read.
    const QString name
            = typed.values.value(QStringLiteral("algorithm"), { QStringLiteral("header") })
                      .constLast();
    const ChecksumAlgorithm *algorithm = checksumNamed(name);
    if (!algorithm)
        return context.fail(ExitUsage, QStringLiteral("crc: ") + unknownAlgorithmText(name));
    const QString rangeText = typed.values.value(QStringLiteral("range")).value(0);
    std::optional<ByteRange> range;
    if (!rangeText.isEmpty() && !(range = parseByteRange(rangeText, AddressSpaceEnd)))
        return context.fail(ExitUsage,
                            QStringLiteral("crc: invalid --range '%1' (%2)")
                                    .arg(rangeText, byteRangeForms(AddressSpaceEnd)));

    const std::variant<InputImage, int> loaded = loadSingleFile(context, typed);
    if (const int *done = std::get_if<int>(&loaded))
        return *done;
    const InputImage &input = std::get<InputImage>(loaded);
    const RangeProblem problem = range ? checkRange(*range, input, *algorithm) : RangeProblem::None;
    if (problem != RangeProblem::None)
        return context.fail(ExitUsage,
                            QStringLiteral("crc: ")
                                    + rangeProblemText(problem, rangeText, input, *algorithm));
    if (range)
        range = range->shifted(-baseOf(input));
    if (!range && input.size % algorithm->wordSize != 0)
        return context.fail(ExitUsage,
                            QStringLiteral("crc: %1 takes whole 32-bit words; %2 holds %3")
                                    .arg(QLatin1String(algorithm->name), input.shownPath(),
                                         countedText(input.size, "byte", "bytes")));
    quint32 value = 0;
    if (!checksumOf(input, *algorithm, range, &value))
        return context.fail(ExitFailure,
                            QStringLiteral("crc: ") + input.shownPath()
                                    + QStringLiteral(": read failed or the file changed"));
    context.out() << checksumValueText(*algorithm, value) << Qt::endl;
    return ExitOk;
}
