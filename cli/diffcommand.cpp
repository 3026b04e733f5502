/*
 * Compares two images by address and prints where they differ, as text or as one JSON object.
 * runDiff checks the option values before it loads a file, loads A and then B, turns byte-swapped
 * words back if asked, gives each image its place in the address space (originOf, sideOf) and
 * hands both sides to diffImages. The ImageDiff it gets back holds three tallies, which
 * printResult writes through printTally or tallyObject. The exit status carries the answer as
 * well: ExitOk for equal, ExitFailure for different, while an image that cannot be read gives
 * ExitUsage.
 */
#include "cli/commandline.h"
#include "cli/commands.h"

#include "io/numbertext.h"
#include "formats/sparseimage.h"
#include "merge/headerblock.h"
#include "merge/imagediff.h"
#include "cli/formathelp.h"
#include "cli/inputoptions.h"
#include "cli/uf2output.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// runDiff fills %1 with RangeTally::Limit, so the help follows that constant. The text has no line
// breaks of its own; wrappedText sets them.
const char Description[] =
        "Compares images A and B address by address, whatever their formats, and prints each "
        "range where they differ as 0xLO..0xHI: N bytes differ, and the ranges that only A or "
        "only B holds, the first %1 of each and then a count of the rest. A raw file is placed "
        "at the other file's lowest address, or at --base. A hole is not a byte: it differs "
        "from nothing but stands apart, unless --fill gives it a value. A file may be '-' "
        "(standard input) or carry a format prefix (hex:FILE); both are read piece by piece. "
        "Exit status 0 when the images are equal, 1 when they differ, 2 when one cannot be "
        "read.";

// runDiff registers and looks up the options through the same object, so each name is spelled
// once. An option added here must also go into the list given to parseCommand, or the parser does
// not know it.
struct Options
{
    QCommandLineOption format { QStringLiteral("format"),
                                QStringLiteral("Read A and B as <FORMAT> (%1), whatever they "
                                               "hold.")
                                        .arg(formatChoices(false)),
                                QStringLiteral("FORMAT") };
    QCommandLineOption family = uf2FamilyOption(QStringLiteral("A or B"));
    QCommandLineOption base { QStringLiteral("base"),
                              QStringLiteral("Place a raw A or B at <ADDRESS> (default: the "
                                             "other file's lowest address, else 0); the "
                                             "addresses of a format that counts them from the "
                                             "base (see 'help formats') start there too."),
                              QStringLiteral("ADDRESS") };
    QCommandLineOption fill { QStringLiteral("fill"),
                              QStringLiteral("Read holes, and what only one file holds, as "
                                             "<BYTE> (0x00 to 0xFF)."),
                              QStringLiteral("BYTE") };
    QCommandLineOption ignoreHeader { QStringLiteral("ignore-header"),
                                      QStringLiteral("Leave out bytes 372 to 383 of each image, "
                                                     "its header block.") };
    QCommandLineOption json { QStringLiteral("json"),
                              QStringLiteral("Print the result as one JSON object.") };
    QCommandLineOption swap = byteSwapOption(
            QStringLiteral("Read A and B with every <N>-byte word (2, 4 or 8) turned round, as "
                           "merge --byte-swap N wrote them, counted from address 0."));
};

// Where a raw file's first byte goes: --base, else the other file's lowest address.
qint64 originOf(const InputImage &input, const InputImage &other, std::optional<qint64> base)
{
    // A decoded file brings its own addresses, so --base is not added here; it has already gone to
    // the decoder in DecodeOptions::base.
    if (input.decoded)
        return qint64(input.decoded->lowest());
    if (base)
        return *base;
    // Without --base, a raw file of 0x100 bytes compared with one whose lowest address is
    // 0x08000000 covers 0x08000000 to 0x080000FF. Two raw files both start at 0, so they are
    // compared offset by offset.
    return other.decoded ? qint64(other.decoded->lowest()) : 0;
}

DiffSide sideOf(const InputImage &input, qint64 origin)
{
    const ImagePlacement image { input.path, origin, input.size, input.decoded };
    // A raw file has no holes, so its whole span counts as data. A decoded one gives only the
    // ranges it holds, which keeps its holes apart from real 0xFF bytes.
    return { image, input.decoded ? dataRanges(input) : QVector<ByteRange> { image.span() } };
}

// How printTally words one kind of range: "1 byte differs", "2 bytes differ", "... and 1
// more range that differs".
struct TallyWords
{
    const char *one; // after "1 byte"
    const char *many; // after "N bytes"
    const char *oneMore; // after "... and 1 more"
    const char *manyMore; // after "... and N more"
};

// Each kept range as "0xLO..0xHI: N bytes <what>", then "... and N more <rest>".
void printTally(QTextStream &out, const RangeTally &tally, const TallyWords &words)
{
    // The wording follows the size of the single range, not the number of ranges: 0x10..0x11 has
    // one byte and "differs", 0x10..0x12 has two and they "differ".
    for (const ByteRange &range : tally.kept())
        out << rangeText(range) << ": " << countedText(range.size(), "byte", "bytes") << ' '
            << (range.size() == 1 ? words.one : words.many) << '\n';
    // The count covers the ranges that were not kept too, so the difference is what the list
    // leaves out. At 0 no closing line is printed.
    const qint64 more = tally.count() - tally.kept().size();
    if (more > 0)
        out << "... and " << more << " more " << (more == 1 ? words.oneMore : words.manyMore)
            << '\n';
}

QJsonObject tallyObject(const RangeTally &tally)
{
    // Only the kept ranges are listed, while "count" stands for the whole tally; a reader of the
    // JSON sees a shortened list by a "count" larger than the length of "ranges".
    QJsonArray ranges;
    for (const ByteRange &range : tally.kept())
        ranges.append(rangeJson(range));
    return { { "ranges", ranges }, { "count", tally.count() }, { "bytes", tally.bytes() } };
}

void printResult(QTextStream &out, const ImageDiff &diff, bool json)
{
    // The JSON form returns early so that the object stays the only output and can be parsed as it
    // is.
    if (json) {
        const QJsonObject object { { "equal", diff.isEqual() },
                                   { "different", tallyObject(diff.different) },
                                   { "onlyA", tallyObject(diff.onlyFirst) },
                                   { "onlyB", tallyObject(diff.onlySecond) } };
        out << QJsonDocument(object).toJson(QJsonDocument::Compact) << Qt::endl;
        return;
    }
    printTally(out, diff.different,
               { "differs", "differ", "range that differs", "ranges that differ" });
    printTally(out, diff.onlyFirst, { "only in A", "only in A", "range only in A", "ranges only in A" });
    printTally(out, diff.onlySecond,
               { "only in B", "only in B", "range only in B", "ranges only in B" });
    // The verdict comes last and is printed even when no range was, so equal images still give one
    // line.
    out << (diff.isEqual() ? "equal\n" : "different\n") << Qt::flush;
}

} // namespace

int runDiff(CommandContext &context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            wrappedText(QString::fromLatin1(Description).arg(RangeTally::Limit)));
    parser.addPositionalArgument(QStringLiteral("diff"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The first image."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The second image."));
    const Options options;
    // A value here means that the command line is already settled, and it is the exit status to
    // return. The formats' own options are registered along with diff's and read back later by
    // takeFormatOptions.
    if (const std::optional<int> done = parseCommand(
                context, parser,
                QList<QCommandLineOption> { options.format, options.family, options.base,
                                            options.fill, options.ignoreHeader, options.swap,
                                            options.json }
                        + formatOwnOptions(),
                QStringLiteral("diff A B")))
        return *done;
    const QStringList files = typedFiles(parser);
    if (files.size() != 2)
        return context.fail(ExitUsage, QStringLiteral("diff: give two files, A and B"));
    // A missing --format also leaves forced empty, so known is what tells a wrong name from none
    // at all.
    bool known = true;
    const std::optional<ImageFormat> forced
            = namedFormat(context, parser, options.format, QStringLiteral("diff"), &known);
    if (!known)
        return ExitUsage;
    std::optional<quint32> uf2Family;
    if (parser.isSet(options.family)
        && !(uf2Family = parseUf2FamilyOption(context, parser.value(options.family),
                                              QStringLiteral("diff"))))
        return ExitUsage;
    std::optional<qint64> base;
    // The number is parsed only when --base was typed, so an empty base afterwards means "not
    // given". originOf relies on that: --base 0 pins a raw file to 0, while no --base lets it
    // follow the other file.
    if (parser.isSet(options.base) && !(base = parseNumber(parser.value(options.base), MaxAddress)))
        return context.fail(ExitUsage,
                            QStringLiteral("diff: invalid --base '%1' (decimal or 0x...)")
                                    .arg(parser.value(options.base)));
    DiffOptions diffOptions;
    if (parser.isSet(options.fill)) {
        // The upper limit of 0xFF makes the value fit one byte before the cast to char below; 256
        // is refused, not cut to 0.
        const std::optional<qint64> fill = parseNumber(parser.value(options.fill), 0xFF);
        if (!fill)
            return context.fail(ExitUsage, QStringLiteral("diff: invalid --fill '%1' (0x00 to "
                                                          "0xFF)")
                                                   .arg(parser.value(options.fill)));
        diffOptions.fill = char(*fill);
    }
    const std::optional<FormatOptionValues> formatValues
            = takeFormatOptions(context, parser, QStringLiteral("diff"));
    if (!formatValues)
        return ExitUsage;
    const std::optional<int> swapped
            = takeByteSwap(context, parser, options.swap, QStringLiteral("diff"));
    if (!swapped)
        return ExitUsage;

    DecodeOptions decoding;
    decoding.uf2Family = uf2Family;
    decoding.anySpan = true; // the images are compared piece by piece, never built
    decoding.formatOptions = *formatValues;
    // The decoder needs some base even when none was typed, so it gets 0; originOf still sees the
    // empty optional.
    decoding.base = quint64(base.value_or(0));
    // B is loaded only if A had no problem. Otherwise an empty InputImage takes its place, and the
    // loop below returns on A before it looks at B.
    InputImage a = loadTypedInput(files[0], forced, context.standardInput(), decoding);
    InputImage b = a.problem.isNone()
            ? loadTypedInput(files[1], forced, context.standardInput(), decoding)
            : InputImage();
    for (const InputImage *input : { &a, &b }) {
        // ExitFailure already means "different" for this command, so an unreadable file must not
        // return it; a script could not tell the two apart.
        if (!input->problem.isNone())
            return context.fail(ExitUsage, QStringLiteral("diff: ") + inputProblemText(*input));
    }
    for (InputImage *input : { &a, &b }) {
        for (const QString &warning : readWarnings(*input))
            context.warn(warning);
        // The input is passed by pointer and may be changed, so this has to come before sideOf
        // copies its size and decoded image into a DiffSide.
        if (const std::optional<int> refused
            = swapInputBack(context, QStringLiteral("diff"), input, *swapped))
            return *refused;
    }
    // Both files must be loaded by now, as a raw one may take its origin from the other.
    const DiffSide first = sideOf(a, originOf(a, b, base));
    const DiffSide second = sideOf(b, originOf(b, a, base));
    if (parser.isSet(options.ignoreHeader)) {
        // The header block lies at a fixed offset from the start of each image, while the ignored
        // ranges are addresses. For an image at 0x08000000, bytes 372 to 383 become 0x08000174 to
        // 0x0800017F.
        for (const DiffSide *side : { &first, &second })
            diffOptions.ignored.append(ByteRange { HeaderOffset, HeaderEnd }.shifted(
                    side->image.start));
        // Images that start at the same address add the same range twice; joining leaves
        // diffImages a list without such repeats.
        diffOptions.ignored = joinRanges(diffOptions.ignored);
    }
    const ImageDiff diff = diffImages(first, second, diffOptions);
    // The status is checked before the tallies are printed, since a comparison that broke off
    // could otherwise pass for a full result. failedSide is 0 for A, and anything else names B.
    if (diff.status != StreamStatus::Ok)
        return context.fail(ExitUsage, QStringLiteral("diff: %1: read failed or the file changed")
                                               .arg((diff.failedSide == 0 ? a : b).shownPath()));
    printResult(context.out(), diff, parser.isSet(options.json));
    return diff.isEqual() ? ExitOk : ExitFailure;
}
