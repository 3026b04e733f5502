/*
 * Turns a merge request into a checked layout: it splits the typed names, loads the inputs, puts
 * them at offsets from a common base, and then runs the checks of the whole. placeImages drives
 * this, and one PlacedImages value travels through the helpers, which fill it in as they go. The
 * problem helpers return an empty string for success or the text of the refusal, and the first
 * such text stops the work and ends up in PlacedImages::problem. The layout counts in offsets from
 * the base, while files, regions and checksum options give addresses, so values are shifted by the
 * base on the way in and back again for messages. The order of the checks matters, because early
 * ones set the padding and the resolved layout that later ones use.
 */
#include "cli/imageplacement.h"
#include "formats/sparseimage.h"
#include "merge/headerblock.h"
#include "merge/imagecrop.h"
#include "merge/runalignment.h"
#include "cli/commandline.h"
#include "cli/layoutwords.h"

#include <QFileInfo>

#include <limits>

namespace {

// A size in hex and in decimal, or in KiB or MiB where it is a whole number of them.
QString sizeText(qint64 value)
{
    // 1572864 becomes "1536 KiB", 1048576 "1 MiB", and 1536, a whole number of neither, stays
    // "1536".
    QString plain = QString::number(value);
    // MiB is tried before KiB, since a whole number of MiB is a whole number of KiB too and would
    // otherwise never be shown as MiB.
    if (value >= (1 << 20) && value % (1 << 20) == 0)
        plain = QString::number(value >> 20) + QStringLiteral(" MiB");
    else if (value >= 1024 && value % 1024 == 0)
        plain = QString::number(value >> 10) + QStringLiteral(" KiB");
    return hexText(value) + QStringLiteral(" (") + plain + QLatin1Char(')');
}

// Names an image by its path and its offset in the layout. The offset is not shifted by the base,
// unlike the addresses that sideText gives.
QString where(const ImagePlacement &image)
{
    return image.shownPath() + QLatin1Char('@') + hexText(image.start);
}

// The image's offset when the request gives none: a file with addresses where they
// say, FIRST at 0, a raw image right after the image before it.
std::optional<qint64> naturalStart(const InputImage &input, const PlacedImages &placed,
                                   QString *problem)
{
    // A decoded input carries its own addresses, so the image before it plays no part in where it
    // goes.
    if (input.decoded) {
        const qint64 lowest = qint64(input.decoded->lowest());
        // An offset cannot be negative: a file that starts at 0x4000 has no place in a layout
        // whose base is 0x8000.
        if (lowest < placed.base) {
            *problem = input.shownPath() + QStringLiteral(": starts at %1, below the base %2")
                                            .arg(hexText(lowest), hexText(placed.base));
            return std::nullopt;
        }
        // A lowest address of 0x08004000 over the base 0x08000000 gives the offset 0x4000.
        return lowest - placed.base;
    }
    if (placed.layout.images.isEmpty())
        return 0;
    // The end of the previous image as placed, without a gap or rounding: one at 0x100 with 0x40
    // bytes puts this one at 0x140.
    const ImagePlacement &previous = placed.layout.images.constLast();
    return previous.start + previous.size;
}

// An image as the messages about two of them name it: its path with the offset or region typed
// after it, and the addresses it covers ("app.bin@0x400 (0x00000400..0x00000C00)").
QString sideText(const PlacedImages &placed, int index)
{
    const ImagePlacement &image = placed.layout.images[index];
    const QString typed = placed.typedOffsets.value(index);
    // The three texts go into one arg() call, so a path that happens to hold "%2" is not taken for
    // a marker. The span is in offsets until the base is added.
    return QStringLiteral("%1%2 (%3)")
            .arg(image.shownPath(), typed.isEmpty() ? QString() : QLatin1Char('@') + typed,
                 rangeText(image.span().shifted(placed.base)));
}

// Puts what checkLayout finds into words. With overlaps allowed, whether the shared bytes agree is
// left to overlapProblem, which runs later and reads the inputs.
QString layoutProblem(const PlacedImages &placed, bool overlapsAllowed)
{
    const MergeLayout &layout = placed.layout;
    const LayoutCheck check = checkLayout(layout, overlapsAllowed);
    if (check.problem == LayoutProblem::None)
        return QString();
    const ImagePlacement &image = layout.images[check.image];
    // Computed before the kind of problem is known, so it is held at 0 for a fault in the first
    // image, which has none before it.
    const int previous = qMax(0, check.image - 1);
    switch (check.problem) {
    case LayoutProblem::OutOfOrder:
        return QStringLiteral("%1 starts before %2, the image before it; offsets must ascend")
                .arg(sideText(placed, check.image), sideText(placed, previous));
    case LayoutProblem::Overlap:
        return QStringLiteral("%1 overlaps %2; --overlap identical or replace merges what both "
                              "supply")
                .arg(sideText(placed, check.image), sideText(placed, previous));
    case LayoutProblem::HeaderBlock:
        // arg() applies to the literal alone, before the path is joined to it, so a "%" in the
        // path cannot be mistaken for a marker.
        return where(image) + QStringLiteral(": starts inside the header block (bytes 372 to 383), "
                                             "which the first image of %1 bytes leaves open; "
                                             "start it at %2 or above")
                                      .arg(layout.images[0].size).arg(HeaderEnd);
    case LayoutProblem::TooLarge:
        return where(image)
                + QStringLiteral(": the merged image would exceed %1 bytes").arg(MaxImageLength);
    // Already returned above. With each value named and no default, a compiler can warn when
    // LayoutProblem gains one that has no text here.
    case LayoutProblem::None:
        break;
    }
    return QString();
}

// The bootloader checks the block, so an image that ends before it would be rejected there.
QString shortImageProblem(const MergeLayout &layout)
{
    // Judged after paddingProblem has put --pad-to into the layout, so a large enough --pad-to
    // satisfies it.
    if (!tooShortForHeader(layout))
        return QString();
    return QStringLiteral("the image is %1 bytes; the header block needs %2: add --pad-to %2, "
                          "or --no-header")
            .arg(mergedLength(layout))
            .arg(HeaderEnd);
}

// Checks --pad-to against the images and then records it in the layout, which is left as it was
// when the value is refused. Checks that measure the merged length have to come after this one.
QString paddingProblem(const MergeRequest &request, MergeLayout &layout)
{
    if (!request.padTo)
        return QString();
    // Taken before padTo is set, so it is the length the images need by themselves. If they end at
    // 0x1200, --pad-to 0x1000 is refused as 0x200 bytes too small, while exactly 0x1200 passes.
    const qint64 length = mergedLength(layout);
    if (*request.padTo < length)
        return QStringLiteral("--pad-to %1: %2 bytes too small for the merged image of %3 bytes")
                .arg(sizeText(*request.padTo), sizeText(length - *request.padTo), sizeText(length));
    layout.padTo = *request.padTo;
    return QString();
}

// --flash-size, else the end of the last region of --layout.
std::optional<qint64> flashSizeOf(const MergeRequest &request, const PlacedImages &placed)
{
    // An explicit --flash-size wins over the regions. With neither, the result is empty and means
    // that there is no limit.
    if (request.flashSize || placed.flash.regions.isEmpty())
        return request.flashSize;
    // The end of the regions is an address, but lengths count from the base: 0x08100000 over the
    // base 0x08000000 leaves 0x100000 bytes.
    return placed.flash.end() - placed.base;
}

// Compares the merged length with the flash size and looks for the cause: the first image in
// layout order that ends past it, or else the padding. An exact fit passes, and so does a request
// without a known size.
QString flashProblem(const MergeRequest &request, const PlacedImages &placed)
{
    const MergeLayout &layout = placed.layout;
    const std::optional<qint64> size = flashSizeOf(request, placed);
    if (!size || mergedLength(layout) <= *size)
        return QString();
    const qint64 flash = *size;
    for (const ImagePlacement &image : layout.images) {
        if (image.start + image.size > flash)
            return where(image)
                    + QStringLiteral(": ends %1 bytes past the flash size %2")
                              .arg(sizeText(image.start + image.size - flash), sizeText(flash));
    }
    // No image reaches past the limit by itself, so it is padTo that carries the length beyond it.
    return QStringLiteral("--pad-to %1: ends %2 bytes past the flash size %3")
            .arg(sizeText(layout.padTo), sizeText(layout.padTo - flash), sizeText(flash));
}

// --byte-swap turns whole words round: the image is padded to them before it is stamped.
void padToWholeWords(const MergeRequest &request, MergeLayout &layout)
{
    // Raises padTo but never lowers it, so a larger --pad-to survives. Ten bytes under --byte-swap
    // 4 become twelve.
    layout.padTo = qMax(layout.padTo, wholeWordsLength(mergedLength(layout), request.byteSwap));
}

// The addresses of OUT: the format's, or fewer for S1 or S2 records, whose termination also
// carries the start address.
QString addressProblem(const MergeRequest &request, const PlacedImages &placed)
{
    const int formatBits = formatInfo(request.format).traits.addressBits;
    // Zero address bits mark a format for which there is no address range to check.
    if (formatBits == 0)
        return QString();
    // Two address bytes give 16 bits and a highest address of 0xFFFF; three give 24 bits and
    // 0xFFFFFF.
    const int bits = request.format == ImageFormat::SRecord ? 8 * request.sRecordAddressBytes
                                                            : formatBits;
    // The shift is done in 64 bits, since shifting a 32-bit int by 32 would be undefined.
    const qint64 highest = (qint64(1) << bits) - 1;
    // The address of the last byte, not the end: 0x10000 bytes at base 0 end at 0xFFFF and just
    // fit 16 bits.
    const qint64 last = placed.base + mergedLength(placed.layout) - 1;
    if (last > highest)
        return request.output + QStringLiteral(": the image would end at address %1, past the "
                                               "%2-bit range of the format")
                                        .arg(hexText(last))
                                        .arg(bits);
    // Checked apart from the data because a start address may lie outside the image: 0x20000 does
    // not fit a 16-bit termination record even when the data does. Without one, the base is tested
    // in its place.
    const qint64 start = placed.start ? placed.start->linear() : placed.base;
    if (start > highest)
        return request.output + QStringLiteral(": the start address %1 does not fit the %2-bit "
                                               "address of the termination record")
                                        .arg(hexText(start))
                                        .arg(bits);
    return QString();
}

// Crops an image as --crop and --exclude ask. Without --base the base follows FIRST's first kept
// byte, so that FIRST still starts at offset 0.
QString cropPlaced(const MergeRequest &request, int index, ImagePlacement &image,
                   PlacedImages &placed)
{
    QVector<ByteRange> cleared;
    // A false result means that no byte of the image is left, which is refused rather than placed
    // as an empty image.
    if (!cropImage(image, placed.base, request.filter, &cleared))
        return image.shownPath() + QStringLiteral(": --crop and --exclude leave nothing of it");
    // If FIRST began at 0x08000000 and its first kept byte is at 0x08001000, image.start is 0x1000
    // here; the base moves up by that much and the start returns to 0. No other image has been
    // placed yet, so no earlier offset is upset by the move.
    if (index == 0 && !request.base && image.start != 0) {
        const qint64 shift = image.start;
        placed.base += shift;
        image.start = 0;
        // The cleared ranges were measured from the old base and must move with it before they
        // join the layout: 0x2000..0x2100 becomes 0x1000..0x1100 after a shift of 0x1000.
        for (ByteRange &range : cleared)
            range = range.shifted(-shift);
    }
    placed.layout.cleared += cleared;
    return QString();
}

// The names of the regions, as a message lists them.
QStringList regionNames(const FlashLayout &flash)
{
    QStringList names;
    for (const FlashRegion &region : flash.regions)
        names.append(region.name);
    return names;
}

// Why offset, typed after "path@", is none: past the highest offset, a region name without a
// layout or one the layout does not have, or no number at all.
QString offsetProblem(const QString &offset, const QString &path, const FlashLayout &flash)
{
    // Tried again with the widest limit: text that parses here is a proper number, so it was its
    // size that ruled it out.
    if (parseNumber(offset, std::numeric_limits<qint64>::max()))
        return QStringLiteral("invalid offset '%1' for %2: the highest offset is %3")
                .arg(offset, path, hexText(quint64(MaxImageLength)));
    // A leading letter or underscore marks an attempted region name, so "boot" is one and "12zz"
    // is not. The test for empty text comes first because offset[0] needs a character.
    const bool name = !offset.isEmpty() && (offset[0].isLetter() || offset[0] == QLatin1Char('_'));
    if (name && flash.regions.isEmpty())
        return QStringLiteral("%1@%2: a region name needs --layout FILE, the table that names "
                              "the regions")
                .arg(path, offset);
    if (name)
        return QStringLiteral("%1@%2: --layout has no region '%2'; its regions: %3")
                .arg(path, offset, regionNames(flash).join(QLatin1String(", ")));
    // Left for text that is neither number nor name, including nothing at all after the "@". The
    // hint mentions regions only when a layout supplies some.
    return QStringLiteral("invalid offset '%1' for %2 (%3)")
            .arg(offset, path,
                 flash.regions.isEmpty() ? QStringLiteral("decimal or 0x...")
                                         : QStringLiteral("decimal, 0x... or a region of "
                                                          "--layout"));
}

// An image as typed: its path, and where IMAGE@OFFSET or IMAGE@NAME starts it.
struct TypedInput
{
    QString path;
    // Also empty for IMAGE@NAME, whose offset depends on a base that is not known until FIRST has
    // been loaded; placeInput works it out from region.
    std::optional<qint64> start;
    // An index into the regions of --layout, or -1 when no region was named.
    int region = -1;
};

// Splits IMAGE@OFFSET into *path and *start, and IMAGE@NAME into *path and the index of region
// NAME in *region. FIRST takes only a region, and a path that itself holds "@" is taken whole
// when such a file exists.
QString splitOffset(const QString &argument, int index, const FlashLayout &flash, QString *path,
                    std::optional<qint64> *start, int *region)
{
    *path = argument;
    const int at = argument.lastIndexOf(QLatin1Char('@'));
    // The existence test looks at the path that parseInputName extracts from the argument, not at
    // the argument as typed.
    if (at < 0 || QFileInfo::exists(parseInputName(argument).path))
        return QString();
    const QString offset = argument.mid(at + 1);
    // Regions are looked up before the text is read as a number, so a region whose name looks like
    // a number takes precedence.
    const FlashRegion *named = flash.regionNamed(offset);
    // For FIRST, an ending that names no region is not reported as a bad offset: the whole
    // argument stays the path and is loaded under that name.
    if (index == 0 && !named)
        return QString();
    *path = argument.left(at);
    if (named) {
        *region = int(named - flash.regions.constData());
        return QString();
    }
    *start = parseStartOffset(offset);
    // parseStartOffset reports failure only as an empty result; offsetProblem then examines the
    // text again to find the reason.
    return *start ? QString() : offsetProblem(offset, *path, flash);
}

// The offset of region for a further image, or why it cannot start there.
std::optional<qint64> regionStart(const InputImage &input, const FlashRegion &region,
                                  const PlacedImages &placed, QString *problem)
{
    // Regions hold addresses: one at 0x08010000 over the base 0x08000000 gives the offset 0x10000,
    // and one that starts at the base gives 0.
    if (region.range.begin >= placed.base)
        return region.range.begin - placed.base;
    *problem = QStringLiteral("%1@%2: region %3 lies below the base %4")
                       .arg(input.shownPath(), region.name, regionText(region),
                            hexText(quint64(placed.base)));
    return std::nullopt;
}

// FIRST always starts at offset 0, so FIRST@NAME needs region NAME to start at the base.
QString firstRegionProblem(const InputImage &input, const FlashRegion &region,
                           const PlacedImages &placed)
{
    // Called after cropping, so the base compared here may already have moved to FIRST's first
    // kept byte. A raw FIRST without --base has the base 0, so a region at 0x10000 is refused with
    // the hint --base 0x10000.
    if (region.range.begin == placed.base)
        return QString();
    return QStringLiteral("%1@%2: FIRST starts at offset 0, the base %3, but region %4 does not; "
                          "--base %5 starts it there")
            .arg(input.shownPath(), region.name, hexText(quint64(placed.base)), regionText(region),
                 hexText(quint64(region.range.begin)));
}

// Places one input after those before it; FIRST also sets the base and the start address.
QString placeInput(const MergeRequest &request, const QString &typed, const InputImage &input,
                   std::optional<qint64> start, int region, PlacedImages &placed)
{
    // The number of images placed so far is the index of this one. The image and its entries in
    // the parallel lists are appended only once the checks below have passed, which keeps their
    // indexes in step.
    const int index = placed.layout.images.size();
    if (index == 0) {
        // --base comes first, then the lowest address in the file; a raw file has no addresses and
        // starts at 0.
        placed.base = request.base.value_or(input.decoded ? qint64(input.decoded->lowest()) : 0);
        placed.start
                = request.start ? StartAddress { quint32(*request.start), false } : input.start;
    }
    QString problem;
    // A region sets the offset of later images only. FIRST takes its natural start, and its region
    // is compared with the base further down.
    if (region >= 0 && index > 0)
        start = regionStart(input, placed.flash.regions[region], placed, &problem);
    else if (!start)
        start = naturalStart(input, placed, &problem);
    // Both helpers fill in problem when they return no offset, so the text is ready here.
    if (!start)
        return problem;
    ImagePlacement image { input.path, *start, input.size, input.decoded };
    image.label = input.label;
    // Cropping comes before the two checks of FIRST below, because it can change both the image's
    // start and the base.
    problem = cropPlaced(request, index, image, placed);
    if (!problem.isEmpty())
        return problem;
    // Possible only with --base, since otherwise FIRST's own first byte sets the base: a file that
    // starts at 0x08000100 under --base 0x08000000 is refused as 0x100 above it.
    if (index == 0 && image.start != 0)
        return input.shownPath() + QStringLiteral(": the first image must start at the base %1, "
                                                  "not %2 above it")
                                           .arg(hexText(placed.base), hexText(image.start));
    if (region >= 0 && index == 0)
        problem = firstRegionProblem(input, placed.flash.regions[region], placed);
    if (!problem.isEmpty())
        return problem;
    placed.layout.images.append(image);
    placed.regions.append(region);
    placed.typedPaths.append(typed);
    placed.warnings += readWarnings(input);
    // These are ranges that one input writes more than once within itself; overlaps between inputs
    // are handled in overlapProblem.
    for (const ByteRange &range : input.rewritten) {
        if (request.overlap == OverlapPolicy::Replace)
            placed.warnings.append(
                    QStringLiteral("%1: later records replace what earlier ones wrote at %2 (%3)")
                            .arg(input.shownPath(), rangeText(range),
                                 countedText(range.size(), "byte", "bytes")));
    }
    placed.formats.append(input.format);
    if (input.uf2Family)
        placed.uf2Families.append({ input.shownPath(), *input.uf2Family });
    return QString();
}

QString regionsProblem(const PlacedImages &placed)
{
    // The base is passed along because the regions are addresses and the layout holds offsets.
    const RegionCheck check
            = checkRegions(placed.flash, placed.layout, placed.base, placed.regions);
    return check.problem == RegionProblem::None ? QString() : regionProblemText(check, placed);
}

// Resolves the overlaps that --overlap allows into the layout that is written; under replace
// each overlap becomes a warning.
QString overlapProblem(const MergeRequest &request, PlacedImages &placed)
{
    // Without a resolution the layout is written as it stands. Under the Error policy that is
    // enough, because layoutProblem was told to refuse overlaps. The copy includes the padding, so
    // padTo must be final by now.
    placed.streamed = placed.layout;
    if (request.overlap == OverlapPolicy::Error)
        return QString();
    const OverlapResolution resolution = resolveOverlaps(placed.layout, request.overlap);
    const auto nameOf = [&placed](int image) { return placed.layout.images[image].shownPath(); };
    if (resolution.status != StreamStatus::Ok)
        return nameOf(resolution.failedImage) + QStringLiteral(": read failed or the file changed");
    // A negative index means that no overlap was found to differ; otherwise it selects the entry
    // of overlaps to report.
    if (resolution.differentOverlap >= 0) {
        const ImageOverlap &overlap = resolution.overlaps[resolution.differentOverlap];
        return QStringLiteral("%1 differs from %2 at %3, where both supply bytes "
                              "(--overlap identical accepts only equal ones)")
                .arg(sideText(placed, overlap.later), sideText(placed, overlap.earlier),
                     hexText(quint64(placed.base + resolution.differentOffset), 8));
    }
    for (const ImageOverlap &overlap : resolution.overlaps) {
        // Overlaps accepted as identical change no byte, so they are neither recorded nor warned
        // of, but the resolved layout below is still used for them.
        if (request.overlap != OverlapPolicy::Replace)
            continue;
        placed.replaced.append(overlap);
        placed.warnings.append(QStringLiteral("%1 replaces %2 at %3 (%4)")
                                       .arg(nameOf(overlap.later), nameOf(overlap.earlier),
                                            rangeText(overlap.range.shifted(placed.base)),
                                            countedText(overlap.range.size(), "byte", "bytes")));
    }
    // placed.layout keeps the images whole, as later checks and messages need them; only streamed
    // gets the pieces.
    placed.streamed = resolution.layout;
    return QString();
}

// Words for the result of checkChecksums. Its index serves both the request's options and the
// layout's checksums, which works because checksumProblem appends them in the order of the
// request.
QString checksumWords(const ChecksumCheck &check, const MergeRequest &request,
                      const PlacedImages &placed)
{
    if (check.problem == ChecksumProblem::None)
        return QString();
    const QString name = QStringLiteral("--checksum ") + request.checksums[check.checksum].text;
    const StoredChecksum &checksum = placed.layout.checksums[check.checksum];
    switch (check.problem) {
    case ChecksumProblem::OutsideImage:
        // The second address is one past the last byte: 0x1000 bytes at base 0 read as 0 to
        // 0x1000.
        return name + QStringLiteral(": the range and the stored bytes must lie inside the image, "
                                     "addresses %1 to %2; --pad-to makes room")
                              .arg(hexText(quint64(placed.base), 8),
                                   hexText(quint64(placed.base + mergedLength(placed.layout)), 8));
    case ChecksumProblem::OwnBytes:
        return name + QStringLiteral(": the range holds the checksum's own stored bytes");
    case ChecksumProblem::HeaderBlock:
        return name + QStringLiteral(": meets the header block (offsets 372 to 383), stamped after "
                                     "it; --no-header keeps those bytes");
    case ChecksumProblem::OverData:
        return name + QStringLiteral(": the stored bytes at %1 would replace input data; "
                                     "--force-checksum replaces them")
                              .arg(hexText(quint64(placed.base + checksum.at), 8));
    case ChecksumProblem::OtherStoredBytes:
        return name + QStringLiteral(": meets the stored bytes of --checksum %1; a range may hold "
                                     "only the whole stored bytes of a checksum given before it")
                              .arg(request.checksums[check.other].text);
    case ChecksumProblem::NotWholeWords:
        return name + QStringLiteral(": %1 takes whole 32-bit words, and the range is %2")
                              .arg(QLatin1String(checksum.algorithm->name),
                                   countedText(checksum.range.size(), "byte", "bytes"));
    case ChecksumProblem::None:
        break;
    }
    return QString();
}

// The checksums in offsets of the layout, and whether they can be stored where asked.
QString checksumProblem(const MergeRequest &request, PlacedImages &placed)
{
    for (const ChecksumOption &option : request.checksums) {
        StoredChecksum checksum = option.checksum;
        // The options give addresses and the layout wants offsets, so both the range and the
        // storage place move: 0x080001FC over the base 0x08000000 becomes 0x1FC.
        checksum.range = checksum.range.shifted(-placed.base);
        checksum.at -= placed.base;
        placed.layout.checksums.append(checksum);
    }
    // streamed was copied from the layout before the checksums were added, so they have to be
    // handed over here or the written layout would lack them.
    placed.streamed.checksums = placed.layout.checksums;
    return checksumWords(checkChecksums(placed.layout, request.forceChecksum), request, placed);
}

// Gathers what runAlignment and checkAlignment need, so that both work from the same rules.
AlignmentRules alignmentRules(const MergeRequest &request, const PlacedImages &placed)
{
    AlignmentRules rules;
    rules.base = placed.base;
    rules.sparse = request.sparse;
    rules.align = request.align;
    rules.byteSwap = request.byteSwap;
    const FormatInfo &format = formatInfo(request.format);
    // Not every format has a word function; without one, formatWord keeps its default. The
    // function is given the format options, as the word size may depend on them.
    if (format.wordBytes) {
        SinkOptions sink;
        sink.formatOptions = request.formatOptions;
        rules.formatWord = format.wordBytes(sink);
    }
    rules.flashSize = flashSizeOf(request, placed);
    rules.filter = request.filter;
    return rules;
}

QString alignmentWords(const AlignmentCheck &check, const AlignmentRules &rules,
                       const MergeRequest &request, const PlacedImages &placed)
{
    // Names the larger of the two as the cause, and --align on a tie: --align 4 with --byte-swap 8
    // blames --byte-swap 8.
    const QString option = request.align >= request.byteSwap
            ? QStringLiteral("--align %1").arg(request.align)
            : QStringLiteral("--byte-swap %1").arg(request.byteSwap);
    const QString run = rangeText(check.run.shifted(placed.base));
    switch (check.problem) {
    case AlignmentProblem::SwapBase:
        return QStringLiteral("--byte-swap %1: the base %2 is not a multiple of %1, and words "
                              "count from address 0")
                .arg(request.byteSwap)
                .arg(hexText(quint64(placed.base)));
    case AlignmentProblem::BelowBase:
        return QStringLiteral("%1: the run %2 would be padded below the base %3")
                .arg(option, run, hexText(quint64(placed.base)));
    case AlignmentProblem::PastFlash:
        // Reads the size without a test, so PastFlash must be reported only when rules.flashSize
        // holds a value.
        return QStringLiteral("%1: the run %2 would be padded past the flash size %3")
                .arg(option, run, sizeText(*rules.flashSize));
    case AlignmentProblem::IntoRemoved:
        return QStringLiteral("%1: the run %2 would be padded into bytes that --crop or "
                              "--exclude removes")
                .arg(option, run);
    case AlignmentProblem::RegionStart:
        return QStringLiteral("--align %1: region %2 does not start on a multiple of %1")
                .arg(request.align)
                .arg(regionText(placed.flash.regions[check.region]));
    case AlignmentProblem::CutsWord:
        // The remedy depends on the output: a sparse one is written in runs, which --align pads
        // one by one, while otherwise --pad-to lengthens the image as a whole.
        return request.output
                + (request.sparse
                           ? QStringLiteral(": the run %1 starts or ends inside a %2-byte word of "
                                            "the format; --align %2 pads it")
                           : QStringLiteral(": the image %1 ends inside a %2-byte word of the "
                                            "format; --pad-to a multiple of %2 pads it"))
                          .arg(run)
                          .arg(rules.formatWord);
    // Reached whenever the check finds nothing, as the caller passes on each result without
    // testing it first.
    case AlignmentProblem::None:
        break;
    }
    return QString();
}

// What --align, --byte-swap and the output's words ask of the runs; sets the alignment.
QString alignmentProblem(const MergeRequest &request, PlacedImages &placed)
{
    const AlignmentRules rules = alignmentRules(request, placed);
    placed.alignment = runAlignment(rules);
    return alignmentWords(checkAlignment(placed.layout, rules, placed.flash), rules, request,
                          placed);
}

// The checks of the whole layout, in the order a user would fix them.
QString wholeLayoutProblem(const MergeRequest &request, PlacedImages &placed)
{
    // Both padding steps come first, so that the checks after them measure the length that will be
    // written.
    QString problem = paddingProblem(request, placed.layout);
    if (problem.isEmpty())
        padToWholeWords(request, placed.layout);
    if (problem.isEmpty())
        problem = layoutProblem(placed, request.overlap != OverlapPolicy::Error);
    if (problem.isEmpty())
        problem = shortImageProblem(placed.layout);
    if (problem.isEmpty())
        problem = regionsProblem(placed);
    if (problem.isEmpty())
        problem = flashProblem(request, placed);
    if (problem.isEmpty())
        problem = addressProblem(request, placed);
    // Reads input bytes to compare them, so it waits until the checks that need only offsets and
    // lengths have passed. It also creates streamed, which checksumProblem then completes.
    if (problem.isEmpty())
        problem = overlapProblem(request, placed);
    if (problem.isEmpty())
        problem = checksumProblem(request, placed);
    if (problem.isEmpty())
        problem = alignmentProblem(request, placed);
    return problem;
}

} // namespace

PlacedImages placeImages(const MergeRequest &request, StandardInput &standardInput,
                         ChunkBytesTaker *firstBytes)
{
    PlacedImages placed;
    placed.layout.header = request.header;
    // Gaps and padding are filled with 0xFF unless the request names another value.
    placed.layout.fill = quint8(request.fill.value_or(0xFF));
    if (!request.layoutPath.isEmpty()) {
        // Said as for an input, which a missing or unreadable layout file is to the merge.
        const QString unreadable = fileProblem(request.layoutPath);
        if (!unreadable.isEmpty()) {
            placed.problem = request.layoutPath + QStringLiteral(": ") + unreadable;
            return placed;
        }
        placed.flash = readFlashLayout(request.layoutPath, request.espIdf);
        // Each fault gets a message line of its own, with the program's prefix put in by the
        // separator. Without faults the join is empty, which counts as no problem.
        placed.problem = layoutFaultTexts(request.layoutPath, placed.flash)
                                 .join(QLatin1String("\nquorvel-cli: merge: "));
    }
    // Every offset is checked before the first input is read, as the options are.
    QVector<TypedInput> typed(request.images.size());
    for (int i = 0; i < typed.size() && placed.problem.isEmpty(); ++i)
        placed.problem = splitOffset(request.images[i], i, placed.flash, &typed[i].path,
                                     &typed[i].start, &typed[i].region);
    // Inputs are placed in the order typed, since a raw one without an offset starts where the one
    // before it ends. The loop stops at the first problem, leaving later inputs unread.
    for (int i = 0; i < typed.size() && placed.problem.isEmpty(); ++i) {
        DecodeOptions decoding;
        decoding.uf2Family = request.uf2Family;
        decoding.overlaps = request.overlap;
        decoding.bytes = i == 0 ? firstBytes : nullptr;
        decoding.formatOptions = request.formatOptions;
        decoding.base = quint64(request.base.value_or(0));
        const InputImage input
                = loadTypedInput(typed[i].path, std::nullopt, standardInput, decoding);
        placed.problem = input.problem.isEmpty()
                ? placeInput(request, typed[i].path, input, typed[i].start, typed[i].region,
                             placed)
                : input.problem;
        // Skips the path and its "@". When no offset was typed, that position lies beyond the end
        // of the argument and mid() gives an empty string.
        placed.typedOffsets.append(request.images[i].mid(typed[i].path.size() + 1));
    }
    if (placed.problem.isEmpty())
        placed.problem = wholeLayoutProblem(request, placed);
    // A refused request comes back partly filled in, so problem has to be looked at before the
    // other fields are used.
    return placed;
}
