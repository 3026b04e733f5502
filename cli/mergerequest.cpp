/*
 * Declares the options of the merge command, reads a command line against them and returns either
 * a filled MergeRequest or an exit status. The work runs in stages: parseCommand may end it early,
 * takeOutput and the take helpers convert the option values into the request, and
 * combinationProblem then judges the converted values together. The order matters, because the
 * last stage relies on defaults that takeOutput has filled in. The take helpers defined here print
 * their own error and return false, while the problem functions return a text for the caller to
 * print, empty when there is no objection.
 */
#include "cli/mergerequest.h"
#include "io/filehelpers.h"
#include "io/platform.h"
#include "merge/addresslisting.h"
#include "merge/mergeplan.h"
#include "merge/runalignment.h"
#include "cli/commandline.h"
#include "cli/formathelp.h"
#include "cli/inputoptions.h"
#include "cli/recordshape.h"
#include "cli/uf2output.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

QString description()
{
    // Both placeholders are filled by a single arg call, so a percent sign inside the first text
    // cannot be taken for the second placeholder.
    return wrappedText(
            QStringLiteral(
                    "Merges images into one flash image. FIRST starts at offset 0, every further "
                    "IMAGE at its OFFSET, at the start of region NAME of --layout for IMAGE@NAME, "
                    "or, without either, right after the image before it; an "
                    "IMAGE with addresses without an OFFSET starts at its lowest address minus the "
                    "base. Each input is read in the format its content shows, else by its "
                    "extension; a prefix %1 decides for one input, and '-' is standard input (at "
                    "most one). Gaps are filled with 0xFF (or --fill's byte) and the header block "
                    "at 372 receives the length, the CRC-32 and the inverted CRC-32; an image "
                    "that ends before byte 384 has no room for it and is refused (--pad-to 384 or "
                    "--no-header). OUT is written in the format of "
                    "its extension (%2) or of --format, else as a raw image; a regular OUT is "
                    "replaced only by a complete file, a device or FIFO is written in place, and "
                    "'-' is standard output.\n"
                    "\n"
                    "OFFSET and ADDRESS are decimal or 0x hexadecimal; SIZE is the same or decimal "
                    "with a K (1024) or M (1048576) suffix. Exit status: 0 done, 1 a read or write "
                    "failed (OUT and the listing unchanged, unless the message says that OUT was "
                    "written but its listing was not, or its directory could not be synced), 2 "
                    "the command was refused (nothing "
                    "written), 130 interrupted.")
                    .arg(formatPrefixes(), formatSuffixes()));
}

// A listing beside standard output, a device or a FIFO would land in the working directory or
// in /dev; such outputs get one only where --listing names it.
bool listingGoesBeside(const QString &output)
{
    // Tested by name first, because "-" stands for standard output and is not a path to look up.
    if (output == QLatin1String("-"))
        return false;
    return !isSpecialFile(output);
}

// The option definitions live in one object so that the parser is given the same options that the
// take helpers later look up. The ones spelled out here carry no default value in the parser: the
// defaults in the help texts are applied by takeOutput, its helpers or the planning that follows,
// and must be kept in step by hand. A new member must also join the list in parseMergeRequest, or
// the parser will not know it.
struct Options
{
    QCommandLineOption output { { QStringLiteral("o"), QStringLiteral("output") },
                                QStringLiteral(
                                        "Write the merged image to <OUT> ('-': standard output)."),
                                QStringLiteral("OUT") };
    QCommandLineOption format { QStringLiteral("format"),
                                QStringLiteral("Write OUT as <FORMAT>: %1, whatever its "
                                               "extension.")
                                        .arg(writtenFormatTitles()),
                                QStringLiteral("FORMAT") };
    // Without this option config.base stays unset rather than 0, which keeps "not given" apart
    // from an explicit 0.
    QCommandLineOption base { QStringLiteral("base"),
                              QStringLiteral("The address of offset 0, against which inputs "
                                             "with addresses are placed and at which an OUT "
                                             "with addresses starts (default: the lowest "
                                             "address of such a FIRST, else 0)."),
                              QStringLiteral("ADDRESS") };
    QCommandLineOption padTo { QStringLiteral("pad-to"),
                               QStringLiteral("Fill the image up to <SIZE> bytes before "
                                              "it is stamped."),
                               QStringLiteral("SIZE") };
    QCommandLineOption flashSize { QStringLiteral("flash-size"),
                                   QStringLiteral("Refuse an image that would end past <SIZE> "
                                                  "bytes."),
                                   QStringLiteral("SIZE") };
    QCommandLineOption listing { QStringLiteral("listing"),
                                 QStringLiteral(
                                         "Write the address listing to <PATH> ('-': standard "
                                         "output only) instead of Vantrel_Flash-Addr.txt "
                                         "beside OUT."),
                                 QStringLiteral("PATH") };
    QCommandLineOption quiet { { QStringLiteral("q"), QStringLiteral("quiet") },
                               QStringLiteral("Print neither the listing lines nor the progress "
                                              "(warnings still appear).") };
    // The format names in the help come from the same startAddress trait that combinationProblem
    // tests, so help and refusal agree when a format changes.
    QCommandLineOption start {
        QStringLiteral("start"),
        QStringLiteral("Write <ADDRESS> as the start address of an OUT that holds one (%1; "
                       "default: FIRST's, when it has one).")
                .arg(formatNamesWhere([](const FormatTraits &traits) {
                    return traits.startAddress;
                })),
        QStringLiteral("ADDRESS")
    };
    // The upper end is exclusive: 0x1000..0x2000 keeps 0x1000 bytes, the last one at 0x1FFF.
    QCommandLineOption crop { QStringLiteral("crop"),
                              QStringLiteral("Keep only the bytes at output addresses LO to HI - 1 "
                                             "(base + offset; HI up to 0x100000000); may be "
                                             "given again."),
                              QStringLiteral("LO..HI") };
    QCommandLineOption exclude { QStringLiteral("exclude"),
                                 QStringLiteral("Drop the bytes at output addresses LO to HI - 1 "
                                                "(HI up to 0x100000000); may be given again."),
                                 QStringLiteral("LO..HI") };
    // As with --start, the names listed here and the check in combinationProblem rest on one
    // trait.
    QCommandLineOption sparse {
        QStringLiteral("sparse"),
        QStringLiteral("Write only the bytes the inputs supply, and the header block, to an OUT "
                       "with addresses (%1), leaving out every fill byte; the range it covers "
                       "must be erased before programming.")
                .arg(formatNamesWhere([](const FormatTraits &traits) { return traits.sparse; }))
    };
    QCommandLineOption json { QStringLiteral("json"),
                              QStringLiteral("Print one JSON object on standard output instead of "
                                             "the listing lines.") };
    QCommandLineOption layout { QStringLiteral("layout"),
                                QStringLiteral("Read the flash's regions from <FILE>, a CSV table "
                                               "(see 'help layouts'): every image must lie inside "
                                               "one region or outside them all, IMAGE@NAME starts "
                                               "IMAGE at region NAME, and the flash size is the "
                                               "end of the last region unless --flash-size is "
                                               "given."),
                                QStringLiteral("FILE") };
    // With the default of 0x8000 the first free offset is 0x9000. This option and the two after it
    // are refused without --layout, see takeEspIdfOffsets.
    QCommandLineOption partitionTableOffset {
        QStringLiteral("partition-table-offset"),
        QStringLiteral("Where an ESP-IDF --layout's partition table lies "
                       "(CONFIG_PARTITION_TABLE_OFFSET, default 0x8000): its partition_table row, "
                       "and its first free offset 0x1000 above it."),
        QStringLiteral("ADDR")
    };
    QCommandLineOption primaryBootloaderOffset {
        QStringLiteral("primary-bootloader-offset"),
        QStringLiteral("Where the bootloader of an ESP-IDF --layout lies, for its 'bootloader' "
                       "rows, which run up to the partition table."),
        QStringLiteral("ADDR")
    };
    QCommandLineOption recoveryBootloaderOffset {
        QStringLiteral("recovery-bootloader-offset"),
        QStringLiteral("Where the recovery bootloader of an ESP-IDF --layout lies, for its "
                       "'bootloader, recovery' row."),
        QStringLiteral("ADDR")
    };
    // Besides preventing the write, this changes what takeOutput demands and stores: -o becomes
    // optional, and its value is not used even when it is given.
    QCommandLineOption check { QStringLiteral("check"),
                               QStringLiteral("Check the merge and report the regions and the "
                                              "images in them, writing nothing; needs no -o.") };
    QCommandLineOption overlap { QStringLiteral("overlap"),
                                 QStringLiteral("Where inputs supply the same bytes: error "
                                                "(refuse, the default), identical (accept them "
                                                "where they are equal) or replace (the later "
                                                "input wins, with a warning)."),
                                 QStringLiteral("POLICY") };
    QCommandLineOption checksum {
        QStringLiteral("checksum"),
        QStringLiteral("Store ALGO's checksum of output addresses LO to HI - 1 at ADDR, "
                       "little-endian (big-endian with ,be), before the header block is stamped; "
                       "may be given again. 'help checksums' lists the algorithms."),
        QStringLiteral("ALGO:LO..HI@ADDR[,be]")
    };
    QCommandLineOption forceChecksum { QStringLiteral("force-checksum"),
                                       QStringLiteral("Let a --checksum value replace input "
                                                      "bytes, with a warning.") };
    QCommandLineOption uf2Family { QStringLiteral("uf2-family"),
                                   QStringLiteral("The family of a UF2 OUT: a name or alias "
                                                  "of 'quorvel-cli help uf2' in any case, or "
                                                  "0xID (default: the one family its UF2 inputs "
                                                  "carry). It also picks the blocks read from a "
                                                  "UF2 input of several families, with those "
                                                  "tagged 'ignore this block' among them."),
                                   QStringLiteral("NAME") };
    // The value also has a say in --sparse: combinationProblem accepts only 0xFF there, as bytes
    // left out of the file cannot be given another value.
    QCommandLineOption fill { QStringLiteral("fill"),
                              QStringLiteral("Fill gaps, holes, --pad-to, the bytes --crop and "
                                             "--exclude remove and the rest of a UF2 block with "
                                             "<BYTE> (decimal or 0x..., default 0xFF, as flash "
                                             "erases); the header's CRC covers it."),
                              QStringLiteral("BYTE") };
    QCommandLineOption byteSwap = byteSwapOption(
            QStringLiteral("Turn every <N>-byte word of OUT round (2, 4 or 8), counted from "
                           "address 0, for a programmer or DSP that swaps them back; the image "
                           "is padded to whole words, and the header and checksums describe it "
                           "swapped back."));
    // With 16, a run from 0x1004 up to 0x1018 grows to 0x1000 up to 0x1020.
    QCommandLineOption align { QStringLiteral("align"),
                               QStringLiteral("Start and end every run of a --sparse OUT on a "
                                              "multiple of <N> (a power of two, 2 to 4096), "
                                              "padded with 0xFF, for flash that programs whole "
                                              "rows; records are cut on that grid."),
                               QStringLiteral("N") };
    // These options register through all() and are read by takeRecordShape, so they need no entry
    // of their own in the list below.
    RecordShapeOptions shape;
    // The sense is turned round in takeOutput: setting this flag makes config.header false.
    QCommandLineOption noHeader { QStringLiteral("no-header"),
                                  QStringLiteral("Stamp no header block: a plain merge or "
                                                 "conversion that keeps bytes 372 to 383.") };
};

// Parses a number option into target; false (after printing why, with the forms that parse)
// when it does not parse.
bool takeNumber(CommandContext &context, const QCommandLineParser &parser,
                const QCommandLineOption &option, std::optional<qint64> (*parse)(const QString &),
                std::optional<qint64> *target)
{
    // An absent option counts as success and leaves *target untouched, so whatever the caller put
    // there remains as the default.
    if (!parser.isSet(option))
        return true;
    *target = parse(parser.value(option));
    // The hint is picked by comparing the function pointer. A parser other than parseSize and
    // parseByteValue gets the last text, so one that accepts other forms needs its own branch
    // here.
    const char *forms = parse == parseSize ? "decimal, 0x..., or with K or M"
            : parse == parseByteValue       ? "decimal or 0x..., 0 to 255"
                                           : "decimal or 0x...";
    // By now *target has been overwritten, so a value that does not parse leaves it empty and
    // loses the caller's default. The message uses the last name because the options here list a
    // short name before the long one.
    if (!*target)
        context.fail(
                ExitUsage,
                QStringLiteral("merge: invalid --%1 '%2' (%3)")
                        .arg(option.names().last(), parser.value(option), QLatin1String(forms)));
    return target->has_value();
}

// Parses --overlap into *policy; false (after printing why) when it names none.
bool takeOverlap(CommandContext &context, const QCommandLineParser &parser,
                 const QCommandLineOption &option, OverlapPolicy *policy)
{
    const QString name = parser.value(option);
    // An absent option reads as an empty value, so it shares the branch of the default policy. The
    // names are compared case-sensitively: "Replace" is refused.
    if (name.isEmpty() || name == QLatin1String("error"))
        *policy = OverlapPolicy::Error;
    else if (name == QLatin1String("identical"))
        *policy = OverlapPolicy::Identical;
    else if (name == QLatin1String("replace"))
        *policy = OverlapPolicy::Replace;
    else {
        context.fail(ExitUsage,
                     QStringLiteral("merge: unknown --overlap '%1' (error, identical or replace)")
                             .arg(name));
        return false;
    }
    return true;
}

// Parses --align into *alignment; false (after printing why) when it is no power of two from 2
// to 4096.
bool takeAlignment(CommandContext &context, const QCommandLineParser &parser,
                   const QCommandLineOption &option, int *alignment)
{
    // Without the option the alignment that the configuration started with stays in force.
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    const std::optional<qint64> count = parseNumber(text, 4096);
    // Both tests are needed: 48 is within the limit of 4096 but is no power of two, so it ends in
    // the error below. *alignment is written only after both have passed.
    if (count && isAlignment(int(*count))) {
        *alignment = int(*count);
        return true;
    }
    context.fail(ExitUsage,
                 QStringLiteral("merge: invalid --align '%1' (a power of two from 2 to 4096)")
                         .arg(text));
    return false;
}

// Parses every value of a range option into ranges; false (after printing why) when one does not.
bool takeRanges(CommandContext &context, const QCommandLineParser &parser,
                const QCommandLineOption &option, QVector<ByteRange> *ranges)
{
    // Ranges are added in the order typed. When a later one fails, the earlier ones stay in the
    // list, so the caller must drop the request on false, as parseMergeRequest does.
    for (const QString &text : parser.values(option)) {
        // The same limit goes into the parse and into the error text, so the message describes the
        // range that was really applied.
        const std::optional<ByteRange> range = parseByteRange(text, AddressSpaceEnd);
        if (!range) {
            context.fail(ExitUsage, QStringLiteral("merge: invalid --%1 '%2' (%3)")
                                            .arg(option.names().last(), text,
                                                 byteRangeForms(AddressSpaceEnd)));
            return false;
        }
        ranges->append(*range);
    }
    return true;
}

// Parses the offsets of an ESP-IDF table into *offsets; false (after printing why) when one
// does not parse or there is no --layout for them.
bool takeEspIdfOffsets(CommandContext &context, const QCommandLineParser &parser,
                       const Options &options, bool layout, EspIdfOffsets *offsets)
{
    // All three options are checked for a missing --layout before any value is parsed. A malformed
    // offset without a layout is therefore reported as the missing layout, the first thing the
    // user has to put right.
    for (const QCommandLineOption *option : { &options.partitionTableOffset,
                                              &options.primaryBootloaderOffset,
                                              &options.recoveryBootloaderOffset }) {
        if (parser.isSet(*option) && !layout) {
            context.fail(ExitUsage,
                         QStringLiteral("merge: --%1 needs --layout, an ESP-IDF partition table")
                                 .arg(option->names().last()));
            return false;
        }
    }
    // The table offset always has a value, unlike the two bootloader offsets, which may stay
    // unset. takeNumber writes to an optional, so it works on this local one, which starts with
    // the current offset.
    std::optional<qint64> table = offsets->partitionTable;
    const bool parsed
            = takeNumber(context, parser, options.partitionTableOffset, parseAddress, &table)
            && takeNumber(context, parser, options.primaryBootloaderOffset, parseAddress,
                          &offsets->primaryBootloader)
            && takeNumber(context, parser, options.recoveryBootloaderOffset, parseAddress,
                          &offsets->recoveryBootloader);
    // If the parse failed, the local is empty and the old offset is kept. With
    // --partition-table-offset 0x10000 it becomes 0x10000, and without the option it is written
    // back unchanged.
    offsets->partitionTable = table.value_or(offsets->partitionTable);
    return parsed;
}

// Parses every --checksum; false (after printing why) when one does not parse.
bool takeChecksums(CommandContext &context, const QCommandLineParser &parser,
                   const QCommandLineOption &option, QVector<ChecksumOption> *checksums)
{
    for (const QString &text : parser.values(option)) {
        const ChecksumOptionParse checksum = parseChecksumOption(text);
        // The parse result carries the reason for a failure as well, which is why the whole result
        // goes to checksumOptionProblemText.
        if (!checksum.option) {
            context.fail(ExitUsage, QStringLiteral("merge: ") + checksumOptionProblemText(checksum));
            return false;
        }
        // The request keeps the complete option; mergeConfigOf later passes only its checksum
        // member on to the planner.
        checksums->append(*checksum.option);
    }
    return true;
}

} // namespace

namespace {

// The options that say where and how OUT is written; false after a usage error was printed.
bool takeOutput(CommandContext &context, const QCommandLineParser &parser, const Options &options,
                MergeRequest &request)
{
    MergeConfig &config = request.config;
    MergeOutputConfig &output = config.output;
    // Read before anything else, because it decides whether an output is required, whether its
    // path is stored and whether a listing is placed beside it.
    config.checkOnly = parser.isSet(options.check);
    if (!config.checkOnly && !parser.isSet(options.output)) {
        context.fail(ExitUsage, QStringLiteral("merge: no output given (-o OUT)"));
        return false;
    }
    if (!config.checkOnly)
        output.path = typedPath(parser.value(options.output));
    // An empty format is no error by itself, since --format may be absent. Failure is signalled
    // through this flag, and without one the format falls back to the path's extension below.
    bool known = true;
    const std::optional<ImageFormat> format
            = namedFormat(context, parser, options.format, QStringLiteral("merge"), &known);
    if (!known)
        return false;
    // A format can be known for reading and still not be one that OUT can have, so the name alone
    // is not enough.
    if (format && !formatInfo(*format).isWritten()) {
        context.fail(ExitUsage, QStringLiteral("merge: unknown format '%1' for OUT (%2)")
                                        .arg(nameOfFormat(*format), formatChoices(true)));
        return false;
    }
    // An explicit --format wins over the extension. The path has to be stored before this line,
    // because the fallback is worked out from it.
    output.format = format.value_or(formatOfPath(output.path));
    // An explicit --listing holds for any output and also under --check. Otherwise a path is
    // derived only for a real merge into an ordinary file; in the remaining cases listingPath is
    // left as it was.
    if (parser.isSet(options.listing))
        request.listingPath = typedPath(parser.value(options.listing));
    else if (!config.checkOnly && listingGoesBeside(output.path))
        request.listingPath = listingPathFor(output.path);
    request.quiet = parser.isSet(options.quiet);
    config.header = !parser.isSet(options.noHeader);
    output.sparse = parser.isSet(options.sparse);
    request.json = parser.isSet(options.json);
    // Later steps recognise --layout by this path not being empty, so it must be set before
    // takeEspIdfOffsets is called further down.
    config.layoutPath = typedPath(parser.value(options.layout));
    config.forceChecksum = parser.isSet(options.forceChecksum);
    if (parser.isSet(options.uf2Family)) {
        config.uf2Family = parseUf2FamilyOption(context, parser.value(options.uf2Family),
                                                QStringLiteral("merge"));
        // The option was given, so an empty result can only mean that its value was not accepted.
        // Going on would treat it like an absent --uf2-family.
        if (!config.uf2Family)
            return false;
    }
    // This helper returns its complaint instead of printing it, so the command prefix and the exit
    // status are added here.
    const QString shapeProblem = takeRecordShape(parser, options.shape, output);
    if (!shapeProblem.isEmpty()) {
        context.fail(ExitUsage, QStringLiteral("merge: ") + shapeProblem);
        return false;
    }
    const std::optional<FormatOptionValues> formatValues
            = takeFormatOptions(context, parser, QStringLiteral("merge"));
    // The byte swap is read only when the format options were accepted. An empty result thus
    // covers both failures with the one test below, and past that test formatValues is known to
    // hold a value.
    const std::optional<int> swapped = formatValues
            ? takeByteSwap(context, parser, options.byteSwap, QStringLiteral("merge"))
            : std::nullopt;
    if (!swapped)
        return false;
    config.formatOptions = *formatValues;
    output.byteSwap = *swapped;
    std::optional<qint64> fill;
    // The chain stops at the first helper that fails, so one bad value gives one message and the
    // options after it are not read. The order here is thus the order in which mistakes are
    // reported.
    const bool taken = takeAlignment(context, parser, options.align, &output.align)
            && takeOverlap(context, parser, options.overlap, &config.overlap)
            && takeNumber(context, parser, options.base, parseAddress, &config.base)
            && takeNumber(context, parser, options.padTo, parseSize, &config.padTo)
            && takeNumber(context, parser, options.flashSize, parseSize, &config.flashSize)
            && takeNumber(context, parser, options.start, parseAddress, &output.start)
            && takeNumber(context, parser, options.fill, parseByteValue, &fill)
            && takeRanges(context, parser, options.crop, &config.filter.crops)
            && takeRanges(context, parser, options.exclude, &config.filter.excludes)
            && takeChecksums(context, parser, options.checksum, &request.checksums)
            && takeEspIdfOffsets(context, parser, options, !config.layoutPath.isEmpty(),
                                 &config.espIdf);
    // parseByteValue limits the value to 0 to 255, so the cast loses nothing. This line also runs
    // after a failure in the chain, which does no harm because the caller then discards the
    // request.
    config.fill = quint8(fill.value_or(0xFF));
    return taken;
}

// What --byte-swap, --align and the format's own options ask of OUT; empty when it can be so.
QString outputShapeProblem(const MergeConfig &config, const FormatInfo &format)
{
    const MergeOutputConfig &output = config.output;
    // A word size of 1 means no swapping, so only larger values need a format whose words are
    // turned back on the way to the flash.
    if (output.byteSwap > 1 && !format.traits.swappedBack)
        return QStringLiteral("--byte-swap cannot go with a %1 OUT: nothing swaps its words back "
                              "before they reach the flash")
                .arg(QLatin1String(format.title));
    if (output.align > 1 && !output.sparse)
        return QStringLiteral("--align needs --sparse: a dense OUT is one run from the base, with "
                              "nothing to align");
    // A dense output has no runs to align, so its byte swap counts as 1 here. The larger value
    // serves both demands because both are powers of two, so the smaller divides it: --align 16
    // with --byte-swap 4 gives 16.
    const int alignment = qMax(output.align, output.sparse ? output.byteSwap : 1);
    // Records fit the grid when either size divides the other. With 16-byte rows, records of 8 or
    // 32 bytes pass, while 24 fails both tests, as 24 % 16 is 8 and 16 % 24 is 16. A record size
    // of 0 gives 0 in the first remainder, so the second, which would divide by it, is not
    // evaluated.
    if (alignment > 1 && format.traits.text && output.recordBytes % alignment != 0
        && alignment % output.recordBytes != 0)
        return QStringLiteral("--record-bytes %1 would cut records across the %2-byte rows of "
                              "--align; give a multiple or a divisor of %2")
                .arg(output.recordBytes)
                .arg(alignment);
    // The hook is optional; a format without one makes no further demands on its options.
    if (!format.sinkProblem)
        return QString();
    // Only the record size and the format's own options are filled in. A format's check that reads
    // another field of SinkOptions would see its default, so such a field must be set here first.
    SinkOptions sink;
    sink.recordBytes = output.recordBytes;
    sink.formatOptions = config.formatOptions;
    return format.sinkProblem(sink);
}

// Options that cannot go together, or with this OUT; empty when they all can.
QString combinationProblem(const MergeRequest &request)
{
    // The first conflict found is the one reported, so the order of the tests decides which
    // message appears when several apply.
    const MergeConfig &config = request.config;
    const MergeOutputConfig &output = config.output;
    const bool toStandardOutput = output.path == QLatin1String("-");
    // Raw bytes and UF2 blocks on a terminal show nothing useful and may upset it; text records
    // are readable.
    if (toStandardOutput && !isTextFormat(output.format) && isTerminal(fileno(stdout)))
        return QStringLiteral("-o -: standard output is a terminal; redirect it, or write hex or "
                              "S-records with --format");
    if (toStandardOutput && request.listingPath == QLatin1String("-"))
        return QStringLiteral("the image goes to standard output; --listing - would mix the "
                              "listing into it");
    // JSON output has to be the only thing on standard output to stay parseable. The listing half
    // of this test applies under --check as well, where an explicit --listing is still stored.
    if (request.json && (toStandardOutput || request.listingPath == QLatin1String("-")))
        return QStringLiteral(
                "--json takes standard output; it cannot go with -o - or --listing -");
    const FormatInfo &format = formatInfo(output.format);
    // Only a termination record holds a start address; a raw or UF2 image has no place for one.
    if (output.start && !format.traits.startAddress)
        return QStringLiteral("--start needs a hex or S-record OUT: a %1 image holds no start "
                              "address")
                .arg(format.traits.addressBits == 0 ? QStringLiteral("raw")
                                                    : QLatin1String(format.title));
    // The value is compared, not whether the option was given, so an explicit --fill 0xFF is
    // accepted together with --sparse.
    if (output.sparse && config.fill != 0xFF)
        return QStringLiteral("--fill %1 cannot go with --sparse: a sparse output leaves the fill "
                              "to the erased flash, which reads 0xFF")
                .arg(hexText(config.fill, 2));
    if (output.sparse && !format.traits.sparse)
        return QStringLiteral("--sparse needs an OUT with addresses (%1); a raw image holds every "
                              "byte")
                .arg(formatNamesWhere([](const FormatTraits &traits) { return traits.sparse; }));
    // Comes last, so that questions of alignment and record size arise only for a sparse output
    // whose format allows it.
    return outputShapeProblem(config, format);
}

} // namespace

// The int alternative is an exit status, and the caller should return it without merging. It does
// not always mean failure, as parseCommand can also finish the command itself.
std::variant<MergeRequest, int> parseMergeRequest(CommandContext &context)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    // QCommandLineParser uses these entries for the help text alone and does not enforce them, so
    // the missing first image has to be caught by hand further down.
    parser.addPositionalArgument(QStringLiteral("merge"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FIRST"), QStringLiteral("The first image."));
    parser.addPositionalArgument(QStringLiteral("IMAGE@OFFSET"),
                                 QStringLiteral("Further images and their start offsets."),
                                 QStringLiteral("[IMAGE[@OFFSET]...]"));
    const Options options;
    // An option left out of this list is unknown to the parser: typing it is an error, and isSet
    // reports it as absent. The record shape options and those owned by the formats are appended
    // as groups.
    const QList<QCommandLineOption> all
            = QList<QCommandLineOption> { options.output,
                                          options.format,
                                          options.base,
                                          options.padTo,
                                          options.flashSize,
                                          options.listing,
                                          options.quiet,
                                          options.noHeader,
                                          options.start,
                                          options.crop,
                                          options.exclude,
                                          options.sparse,
                                          options.json,
                                          options.layout,
                                          options.partitionTableOffset,
                                          options.primaryBootloaderOffset,
                                          options.recoveryBootloaderOffset,
                                          options.check,
                                          options.overlap,
                                          options.checksum,
                                          options.forceChecksum,
                                          options.uf2Family,
                                          options.fill,
                                          options.byteSwap,
                                          options.align }
            + options.shape.all() + formatOwnOptions();
    // A value here means that the command is finished, and it becomes the exit status; an empty
    // result lets the parsing go on.
    if (const std::optional<int> done = parseCommand(
                context, parser, all, QStringLiteral("merge FIRST [IMAGE[@OFFSET]...] -o OUT")))
        return *done;

    MergeRequest request;
    request.images = typedFiles(parser);
    // Checked before the options are converted, so a command without images gets this message even
    // if an option value is wrong too.
    if (request.images.isEmpty())
        return context.fail(ExitUsage, QStringLiteral("merge: no input image given"));
    // The reason has already been printed at this point, so only the status is passed on.
    if (!takeOutput(context, parser, options, request))
        return ExitUsage;
    // Needs the finished request: it looks at the format after the fallback to the extension and
    // at the fill byte after its default, neither of which exists before takeOutput has succeeded.
    const QString problem = combinationProblem(request);
    if (!problem.isEmpty())
        return context.fail(ExitUsage, QStringLiteral("merge: ") + problem);
    // The images are still as typed and the checksums still sit beside the configuration;
    // mergeConfigOf later fills both into a copy of request.config.
    return request;
}
