#include "merge/mergeplanner.h"
#include "io/filehelpers.h"
#include "io/platform.h"
#include "formats/imageformat.h"
#include "formats/sparseimage.h"
#include "merge/copywriter.h"
#include "merge/headerblock.h"
#include "merge/imagecrop.h"
#include "merge/regioncheck.h"
#include "merge/runalignment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <limits>

namespace {

MergeProblem problemOf(MergeProblemCode code, int image = -1, int other = -1, qint64 value = 0,
                       qint64 limit = 0, const QString &text = {})
{
    return { code, image, other, value, limit, text, {}, {} };
}

// Where an input starts, as its placement says: at an offset, at a region, or where its
// addresses or the image before it put it.
struct Placement
{
    QString path; // FIRST@TEXT, where TEXT names no region, is a path that holds "@"
    std::optional<qint64> offset;
    int region = -1;
};

// Why at, typed after "IMAGE@", names no offset: past the highest offset, a region name without
// a layout or one the layout does not have, or no number at all.
MergeProblem offsetProblem(int index, const QString &at, const FlashLayout &flash)
{
    if (parseNumber(at, std::numeric_limits<qint64>::max()))
        return problemOf(MergeProblemCode::OffsetTooHigh, index, -1, 0, MaxImageLength, at);
    const bool name = !at.isEmpty() && (at[0].isLetter() || at[0] == QLatin1Char('_'));
    if (name)
        return problemOf(flash.regions.isEmpty() ? MergeProblemCode::RegionNeedsLayout
                                                 : MergeProblemCode::UnknownRegion,
                         index, -1, 0, 0, at);
    return problemOf(MergeProblemCode::InvalidOffset, index, -1, 0, 0, at);
}

MergeProblem placementOf(const MergeInput &input, int index, const FlashLayout &flash,
                         Placement *placement)
{
    placement->path = input.path;
    placement->offset = input.offset;
    if (input.at.isEmpty())
        return {};
    const FlashRegion *named = flash.regionNamed(input.at);
    if (named) {
        placement->region = int(named - flash.regions.constData());
        return {};
    }
    if (index == 0) {
        placement->path += QLatin1Char('@') + input.at;
        return {};
    }
    placement->offset = parseStartOffset(input.at);
    return placement->offset ? MergeProblem() : offsetProblem(index, input.at, flash);
}

// The replacement of a regular output, open for the inputs to be decoded into; null for anything
// else: opening a FIFO would wait for its reader, and a device is written in place.
std::unique_ptr<OutputTarget> openAhead(const MergeOutputConfig &output)
{
    if (output.path.isEmpty() || output.path == QLatin1String("-")
        || formatInfo(output.format).makeSink || output.byteSwap > 1
        || isSpecialFile(output.path))
        return nullptr;
    auto target = std::make_unique<OutputTarget>(output.path);
    if (!target->open() || !target->canSeek() || !isRegularFile(target->device().handle()))
        return nullptr;
    return target;
}

// Takes a text input's bytes into a scratch file of their own, made once they come.
class ScratchCopy : public ChunkBytesTaker
{
public:
    ScratchCopy(const QString &directory, quint8 fill) : directory(directory), fill(fill) { }

    bool begin(quint64 firstAddress, int chunks) override
    {
        if (!writer) {
            file = std::make_shared<QTemporaryFile>(directory
                                                    + QStringLiteral("/quorvel-copy.XXXXXX"));
            if (!file->open())
                return false;
            writer = std::make_unique<CopyWriter>(*file, fill, false,
                                                  [](quint64) { return qint64(0); }, file);
        }
        return writer->begin(firstAddress, chunks);
    }
    std::unique_ptr<ChunkBytes> chunk(int index) override { return writer->chunk(index); }
    std::shared_ptr<const DecodedCopy> copyOf(const SparseImage &image) override
    {
        return writer->copyOf(image);
    }

private:
    const QString directory;
    const quint8 fill;
    std::shared_ptr<QTemporaryFile> file;
    std::unique_ptr<CopyWriter> writer;
};

// Takes a text input's bytes into the output where they will lie, and where their place is
// known only once the whole file is, into a scratch file instead.
class PlacedCopy : public ChunkBytesTaker
{
public:
    PlacedCopy(std::unique_ptr<CopyWriter> inOutput, std::unique_ptr<ScratchCopy> scratch)
        : inOutput(std::move(inOutput)), scratch(std::move(scratch))
    {
    }

    bool begin(quint64 firstAddress, int chunks) override
    {
        if (inOutput && inOutput->begin(firstAddress, chunks))
            taker = inOutput.get();
        else
            taker = scratch->begin(firstAddress, chunks) ? scratch.get() : nullptr;
        return taker != nullptr;
    }
    std::unique_ptr<ChunkBytes> chunk(int index) override { return taker->chunk(index); }
    std::shared_ptr<const DecodedCopy> copyOf(const SparseImage &image) override
    {
        return taker->copyOf(image);
    }
    // A write into the output that failed; Ok when none did, or none was made.
    StreamStatus outputFailure() const
    {
        return inOutput ? inOutput->writeFailure() : StreamStatus(StreamStatus::Ok);
    }

private:
    std::unique_ptr<CopyWriter> inOutput;
    std::unique_ptr<ScratchCopy> scratch;
    ChunkBytesTaker *taker = nullptr;
};

class Planner
{
public:
    Planner(const MergeConfig &config, const Progress &progress)
        : config(config), progress(progress)
    {
        plan.layout.header = config.header;
        plan.layout.fill = config.fill;
    }

    MergePlan take();

private:
    bool readLayoutFile();
    bool placeAll();
    std::unique_ptr<PlacedCopy> copyFor(int index, const Placement &placement);
    std::optional<qint64> offsetInOutput(int index, const Placement &placement,
                                         quint64 firstAddress) const;
    InputImage load(int index, const Placement &placement);
    MergeProblem place(int index, const InputImage &input, const Placement &placement);
    std::optional<qint64> naturalStart(int index, const InputImage &input);
    MergeProblem crop(int index, ImagePlacement &image);
    MergeProblem wholeLayoutProblem();
    MergeProblem paddingProblem();
    MergeProblem layoutProblem() const;
    MergeProblem flashProblem() const;
    MergeProblem overlapProblem();
    MergeProblem checksumProblem();
    MergeProblem alignmentProblem();
    MergeProblem targetProblem() const;
    std::optional<qint64> flashSize() const;

    const MergeConfig &config;
    const Progress progress;
    MergePlan plan;
    qint64 decodedBefore = 0; // the bytes of text files read before the one being decoded
};

bool Planner::readLayoutFile()
{
    if (config.layoutPath.isEmpty())
        return true;
    // Said as for an input, which a missing or unreadable layout file is to the merge.
    const ReadProblem unreadable = fileProblem(config.layoutPath);
    if (!unreadable.isNone()) {
        plan.problem = problemOf(MergeProblemCode::LayoutUnreadable);
        plan.problem.read = unreadable;
        return false;
    }
    plan.flash = readFlashLayout(config.layoutPath, config.espIdf);
    if (!plan.flash.faults.isEmpty())
        plan.problem = problemOf(MergeProblemCode::LayoutFaults);
    return plan.problem.isNone();
}

// The offset of the output where a text input's first data record goes, so that its bytes are
// decoded into the place they take there: FIRST at the base, a further input where its
// placement says. None where only the whole file tells: FIRST cropped without a base, or an
// input that another may overlap.
std::optional<qint64> Planner::offsetInOutput(int index, const Placement &placement,
                                              quint64 firstAddress) const
{
    const qint64 address = qint64(firstAddress);
    if (index == 0) {
        const bool keepsFirst = !config.filter.keptParts(address, address + 1).isEmpty();
        if (!config.base && !keepsFirst)
            return std::nullopt;
        return config.base ? address - *config.base : 0;
    }
    if (config.overlap != OverlapPolicy::Error)
        return std::nullopt;
    if (placement.region >= 0)
        return plan.flash.regions[placement.region].range.begin - plan.base;
    return placement.offset ? *placement.offset : address - plan.base;
}

// What takes a text input's bytes as it is decoded: the output where they will lie, else a
// scratch file of their own, as for every other output. None when nothing is written.
std::unique_ptr<PlacedCopy> Planner::copyFor(int index, const Placement &placement)
{
    if (config.checkOnly)
        return nullptr;
    std::unique_ptr<CopyWriter> inOutput;
    if (plan.target && (index == 0 || config.overlap == OverlapPolicy::Error)) {
        const auto offsetOf = [this, index, placement](quint64 firstAddress) {
            return offsetInOutput(index, placement, firstAddress);
        };
        inOutput = std::make_unique<CopyWriter>(plan.target->device(), config.fill, config.header,
                                                offsetOf);
    }
    const QString directory
            = config.scratchDirectory.isEmpty() ? QDir::tempPath() : config.scratchDirectory;
    return std::make_unique<PlacedCopy>(std::move(inOutput),
                                        std::make_unique<ScratchCopy>(directory, config.fill));
}

InputImage Planner::load(int index, const Placement &placement)
{
    QString path = placement.path;
    QString label;
    if (path == QLatin1String("-") && config.standardInput) {
        InputImage standard;
        standard.name = path;
        standard.unreadable = true;
        path = config.standardInput(&standard.problem);
        if (path.isEmpty()) {
            plan.problem = problemOf(MergeProblemCode::InputUnreadable, index);
            return standard;
        }
        label = QStringLiteral("-");
    }
    const std::unique_ptr<PlacedCopy> copy = copyFor(index, placement);
    DecodeOptions options;
    options.uf2Family = config.uf2Family;
    options.overlaps = config.overlap;
    options.bytes = copy.get();
    options.formatOptions = config.formatOptions;
    options.base = quint64(config.base.value_or(0));
    if (progress)
        options.progress = [this](qint64 done) { return progress(decodedBefore + done); };
    InputImage input = loadInput(path, config.inputs[index].format, label, options);
    if (input.decoded)
        decodedBefore += QFileInfo(path).size();
    if (copy && plan.targetFailure == StreamStatus::Ok)
        plan.targetFailure = copy->outputFailure();
    if (input.cancelled)
        plan.problem = problemOf(MergeProblemCode::Cancelled, index);
    else if (!input.problem.isNone())
        plan.problem = problemOf(MergeProblemCode::InputUnreadable, index);
    return input;
}

bool Planner::placeAll()
{
    // Every offset is checked before the first input is read, as the options are.
    QVector<Placement> placements(config.inputs.size());
    for (int i = 0; i < placements.size() && plan.problem.isNone(); ++i)
        plan.problem = placementOf(config.inputs[i], i, plan.flash, &placements[i]);
    if (!plan.problem.isNone())
        return false;
    plan.target = openAhead(config.output);
    for (int i = 0; i < placements.size(); ++i) {
        const InputImage input = load(i, placements[i]);
        plan.inputs.append(input);
        if (!plan.problem.isNone())
            return false;
        plan.problem = place(i, input, placements[i]);
        if (!plan.problem.isNone())
            return false;
    }
    return true;
}

// The image's offset when its placement gives none: a file with addresses where they say,
// FIRST at 0, a raw image right after the image before it.
std::optional<qint64> Planner::naturalStart(int index, const InputImage &input)
{
    if (input.decoded) {
        const qint64 lowest = qint64(input.decoded->lowest());
        if (lowest >= plan.base)
            return lowest - plan.base;
        plan.problem = problemOf(MergeProblemCode::BelowBase, index, -1, lowest, plan.base);
        return std::nullopt;
    }
    if (plan.layout.images.isEmpty())
        return 0;
    const ImagePlacement &previous = plan.layout.images.constLast();
    return previous.start + previous.size;
}

// Crops an image as the filter asks. Without a base the base follows FIRST's first kept byte,
// so that FIRST still starts at offset 0.
MergeProblem Planner::crop(int index, ImagePlacement &image)
{
    QVector<ByteRange> cleared;
    if (!cropImage(image, plan.base, config.filter, &cleared))
        return problemOf(MergeProblemCode::NothingKept, index);
    if (index == 0 && !config.base && image.start != 0) {
        const qint64 shift = image.start;
        plan.base += shift;
        image.start = 0;
        for (ByteRange &range : cleared)
            range = range.shifted(-shift);
    }
    plan.layout.cleared += cleared;
    return {};
}

// Places one input after those before it; FIRST also sets the base and the start address.
MergeProblem Planner::place(int index, const InputImage &input, const Placement &placement)
{
    if (index == 0) {
        plan.base = config.base.value_or(input.decoded ? qint64(input.decoded->lowest()) : 0);
        plan.start = config.output.start ? StartAddress { quint32(*config.output.start), false }
                                         : input.start;
    }
    std::optional<qint64> start = placement.offset;
    if (placement.region >= 0 && index > 0) {
        const FlashRegion &region = plan.flash.regions[placement.region];
        if (region.range.begin < plan.base)
            return problemOf(MergeProblemCode::RegionBelowBase, index, placement.region, 0,
                             plan.base);
        start = region.range.begin - plan.base;
    } else if (!start) {
        start = naturalStart(index, input);
    }
    if (!start)
        return plan.problem;
    ImagePlacement image { input.path, *start, input.size, input.decoded };
    image.label = input.label;
    const MergeProblem cropped = crop(index, image);
    if (!cropped.isNone())
        return cropped;
    if (index == 0 && image.start != 0)
        return problemOf(MergeProblemCode::FirstNotAtBase, index, -1, image.start, plan.base);
    if (placement.region >= 0 && index == 0
        && plan.flash.regions[placement.region].range.begin != plan.base)
        return problemOf(MergeProblemCode::FirstRegionNotAtBase, index, placement.region, 0,
                         plan.base);
    plan.layout.images.append(image);
    plan.regions.append(placement.region);
    if (input.uf2Family && !plan.uf2Families.contains(*input.uf2Family))
        plan.uf2Families.append(*input.uf2Family);
    return {};
}

MergeProblem Planner::paddingProblem()
{
    if (!config.padTo)
        return {};
    const qint64 length = mergedLength(plan.layout);
    if (*config.padTo < length && !config.padToAtLeast)
        return problemOf(MergeProblemCode::PadTooSmall, -1, -1, length, *config.padTo);
    plan.layout.padTo = *config.padTo;
    return {};
}

MergeProblem Planner::layoutProblem() const
{
    const LayoutCheck check = checkLayout(plan.layout, config.overlap != OverlapPolicy::Error);
    const int previous = qMax(0, check.image - 1);
    switch (check.problem) {
    case LayoutProblem::OutOfOrder:
        return problemOf(MergeProblemCode::OutOfOrder, check.image, previous);
    case LayoutProblem::Overlap:
        return problemOf(MergeProblemCode::Overlap, check.image, previous);
    case LayoutProblem::HeaderBlock:
        return problemOf(MergeProblemCode::HeaderBlock, check.image);
    case LayoutProblem::TooLarge:
        return problemOf(MergeProblemCode::TooLarge, check.image, -1, 0, MaxImageLength);
    case LayoutProblem::None:
        break;
    }
    // The bootloader checks the block, so an image that ends before it would be rejected there.
    if (tooShortForHeader(plan.layout) && !config.shortImage)
        return problemOf(MergeProblemCode::ShortForHeader, -1, -1, mergedLength(plan.layout),
                         HeaderEnd);
    return {};
}

// The flash size given, else the end of the last region of the layout file.
std::optional<qint64> Planner::flashSize() const
{
    if (config.flashSize || plan.flash.regions.isEmpty())
        return config.flashSize;
    return plan.flash.end() - plan.base;
}

MergeProblem Planner::flashProblem() const
{
    const std::optional<qint64> size = flashSize();
    if (!size || mergedLength(plan.layout) <= *size)
        return {};
    for (int i = 0; i < plan.layout.images.size(); ++i) {
        const ImagePlacement &image = plan.layout.images[i];
        if (image.start + image.size > *size)
            return problemOf(MergeProblemCode::PastFlash, i, -1, image.start + image.size - *size,
                             *size);
    }
    return problemOf(MergeProblemCode::PaddingPastFlash, -1, -1, plan.layout.padTo, *size);
}

// Resolves the overlaps that the policy allows into the layout that is written.
MergeProblem Planner::overlapProblem()
{
    plan.streamed = plan.layout;
    if (config.overlap == OverlapPolicy::Error)
        return {};
    const OverlapResolution resolution = resolveOverlaps(plan.layout, config.overlap);
    if (resolution.status != StreamStatus::Ok)
        return problemOf(MergeProblemCode::OverlapUnreadable, resolution.failedImage);
    if (resolution.differentOverlap >= 0) {
        const ImageOverlap &overlap = resolution.overlaps[resolution.differentOverlap];
        return problemOf(MergeProblemCode::OverlapDiffers, overlap.later, overlap.earlier,
                         resolution.differentOffset);
    }
    if (config.overlap == OverlapPolicy::Replace)
        plan.replaced = resolution.overlaps;
    plan.streamed = resolution.layout;
    return {};
}

// The checksums in offsets of the layout, and whether they can be stored where asked.
MergeProblem Planner::checksumProblem()
{
    for (StoredChecksum checksum : config.checksums) {
        checksum.range = checksum.range.shifted(-plan.base);
        checksum.at -= plan.base;
        plan.layout.checksums.append(checksum);
    }
    plan.streamed.checksums = plan.layout.checksums;
    const ChecksumCheck check = checkChecksums(plan.layout, config.forceChecksum);
    const int index = check.checksum;
    switch (check.problem) {
    case ChecksumProblem::OutsideImage:
        return problemOf(MergeProblemCode::ChecksumOutsideImage, index, -1,
                         mergedLength(plan.layout));
    case ChecksumProblem::OwnBytes:
        return problemOf(MergeProblemCode::ChecksumOwnBytes, index);
    case ChecksumProblem::HeaderBlock:
        return problemOf(MergeProblemCode::ChecksumHeaderBlock, index);
    case ChecksumProblem::OverData:
        return problemOf(MergeProblemCode::ChecksumOverData, index);
    case ChecksumProblem::OtherStoredBytes:
        return problemOf(MergeProblemCode::ChecksumOtherStoredBytes, index, check.other);
    case ChecksumProblem::NotWholeWords:
        return problemOf(MergeProblemCode::ChecksumNotWholeWords, index);
    case ChecksumProblem::None:
        break;
    }
    return {};
}

// What the alignment and the swapped words ask of the runs; sets the alignment.
MergeProblem Planner::alignmentProblem()
{
    AlignmentRules rules;
    rules.base = plan.base;
    rules.sparse = config.output.sparse;
    rules.align = config.output.align;
    rules.byteSwap = config.output.byteSwap;
    const FormatInfo &format = formatInfo(config.output.format);
    if (format.wordBytes) {
        SinkOptions sink;
        sink.formatOptions = config.formatOptions;
        rules.formatWord = format.wordBytes(sink);
    }
    rules.flashSize = flashSize();
    rules.filter = config.filter;
    plan.alignment = runAlignment(rules);
    const AlignmentCheck check = checkAlignment(plan.layout, rules, plan.flash);
    MergeProblem problem;
    problem.range = check.run;
    switch (check.problem) {
    case AlignmentProblem::SwapBase:
        problem.code = MergeProblemCode::AlignSwapBase;
        problem.value = plan.base;
        break;
    case AlignmentProblem::BelowBase:
        problem.code = MergeProblemCode::AlignBelowBase;
        break;
    case AlignmentProblem::PastFlash:
        problem.code = MergeProblemCode::AlignPastFlash;
        problem.limit = rules.flashSize.value_or(0);
        break;
    case AlignmentProblem::IntoRemoved:
        problem.code = MergeProblemCode::AlignIntoRemoved;
        break;
    case AlignmentProblem::RegionStart:
        problem.code = MergeProblemCode::AlignRegionStart;
        problem.other = check.region;
        break;
    case AlignmentProblem::CutsWord:
        problem.code = MergeProblemCode::AlignCutsWord;
        problem.value = rules.formatWord;
        break;
    case AlignmentProblem::None:
        break;
    }
    return problem;
}

// The addresses of the output: its format's, whose termination also carries the start address.
MergeProblem addressProblem(const MergePlan &plan, const MergeOutputConfig &output)
{
    const int bits = outputAddressBits(output.format, output.addressBytes);
    if (bits == 0)
        return {};
    const qint64 highest = (qint64(1) << bits) - 1;
    const qint64 last = plan.base + mergedLength(plan.layout) - 1;
    if (last > highest)
        return problemOf(MergeProblemCode::PastAddressRange, -1, -1, last, bits);
    const qint64 start = plan.start ? plan.start->linear() : plan.base;
    if (start > highest)
        return problemOf(MergeProblemCode::StartPastRange, -1, -1, start, bits);
    return {};
}

// The checks of the whole layout, in the order a user would fix them.
MergeProblem Planner::wholeLayoutProblem()
{
    MergeProblem problem = paddingProblem();
    // Swapped words must be whole: the image is padded to them before it is stamped.
    if (problem.isNone())
        plan.layout.padTo = qMax(plan.layout.padTo,
                                 wholeWordsLength(mergedLength(plan.layout),
                                                  config.output.byteSwap));
    if (problem.isNone())
        problem = layoutProblem();
    if (problem.isNone()) {
        const RegionCheck check = checkRegions(plan.flash, plan.layout, plan.base, plan.regions);
        if (check.problem != RegionProblem::None)
            problem = problemOf(check.problem == RegionProblem::Overflow
                                        ? MergeProblemCode::RegionOverflow
                                        : MergeProblemCode::RegionCrosses,
                                check.image, check.region, check.excess);
    }
    if (problem.isNone())
        problem = flashProblem();
    if (problem.isNone())
        problem = addressProblem(plan, config.output);
    if (problem.isNone())
        problem = overlapProblem();
    if (problem.isNone())
        problem = checksumProblem();
    if (problem.isNone())
        problem = alignmentProblem();
    return problem;
}

// The output replaces whatever it names, so it may not name an input.
MergeProblem Planner::targetProblem() const
{
    const QString &target = config.output.path;
    if (target.isEmpty() || target == QLatin1String("-"))
        return {};
    if (QFileInfo(target).isDir())
        return problemOf(MergeProblemCode::OutputIsDirectory);
    for (int i = 0; i < plan.layout.images.size(); ++i) {
        if (isSameFile(target, plan.layout.images[i].path))
            return problemOf(MergeProblemCode::OutputIsInput, i);
    }
    return {};
}

MergePlan Planner::take()
{
    if (readLayoutFile() && placeAll()) {
        plan.problem = wholeLayoutProblem();
        if (plan.problem.isNone())
            plan.problem = targetProblem();
        if (plan.problem.isNone())
            plan.problem = planOutput(plan, config.output, config.uf2Family);
        plan.output.sink.formatOptions = config.formatOptions;
    }
    if (!plan.problem.isNone())
        plan.target.reset();
    return std::move(plan);
}

} // namespace

MergeProblem planOutput(MergePlan &plan, const MergeOutputConfig &output,
                        std::optional<quint32> uf2Family)
{
    MergeProblem problem = addressProblem(plan, output);
    if (!problem.isNone())
        return problem;
    std::optional<quint32> family = uf2Family;
    if (!family && plan.uf2Families.size() == 1)
        family = plan.uf2Families.front();
    if (formatInfo(output.format).traits.deviceFamily && !family)
        return problemOf(plan.uf2Families.isEmpty() ? MergeProblemCode::Uf2NoFamily
                                                    : MergeProblemCode::Uf2SeveralFamilies);
    MergeOutput &out = plan.output;
    out.path = output.path;
    out.format = output.format;
    out.sparse = output.sparse;
    out.sink.firstAddress = quint64(plan.base);
    out.sink.start = plan.start;
    out.sink.recordBytes = output.recordBytes;
    out.sink.sRecordAddressBytes = output.addressBytes;
    out.sink.crlf = output.crlf;
    out.sink.uf2Family = family.value_or(0);
    out.alignment = plan.alignment;
    out.byteSwap = output.byteSwap;
    out.target = plan.target.get();
    return {};
}

MergePlan planMerge(const MergeConfig &config, const Progress &progress)
{
    return Planner(config, progress).take();
}
