#include "cli/mergewords.h"
#include "io/numbertext.h"
#include "formats/uf2families.h"
#include "merge/headerblock.h"
#include "cli/commandline.h"
#include "cli/formathelp.h"
#include "cli/layoutwords.h"
#include "cli/mergeconfigof.h"

namespace {

// A size in hex and in decimal, or in KiB or MiB where it is a whole number of them.
QString sizeText(qint64 value)
{
    QString plain = QString::number(value);
    if (value >= (1 << 20) && value % (1 << 20) == 0)
        plain = QString::number(value >> 20) + QStringLiteral(" MiB");
    else if (value >= 1024 && value % 1024 == 0)
        plain = QString::number(value >> 10) + QStringLiteral(" KiB");
    return hexText(value) + QStringLiteral(" (") + plain + QLatin1Char(')');
}

// The words for one refusal, from the plan as far as it got.
class ProblemWords
{
public:
    ProblemWords(const MergeProblem &problem, const MergeRequest &request, const MergePlan &plan)
        : problem(problem), request(request), output(request.config.output), plan(plan)
    {
    }

    QString text() const;

private:
    QString typedPath(int index) const { return typedImage(request.images[index]).path; }
    QString nameOf(int index) const { return plan.inputs[index].shownPath(); }
    const ImagePlacement &image(int index) const { return plan.layout.images[index]; }
    QString where(int index) const
    {
        return image(index).shownPath() + QLatin1Char('@') + hexText(image(index).start);
    }
    // An image as the messages about two of them name it: its path with the offset or region
    // typed after it, and the addresses it covers ("app.bin@0x400 (0x00000400..0x00000C00)").
    QString sideText(int index) const
    {
        const QString typed = index > 0 || plan.regions.value(index) >= 0
                ? typedImage(request.images[index]).at
                : QString();
        return QStringLiteral("%1%2 (%3)")
                .arg(image(index).shownPath(),
                     typed.isEmpty() ? QString() : QLatin1Char('@') + typed,
                     rangeText(image(index).span().shifted(plan.base)));
    }
    const FlashRegion &region() const { return plan.flash.regions[problem.other]; }
    QString offsetText() const;
    QString placementText() const;
    QString layoutText() const;
    QString checksumText() const;
    QString alignmentText() const;
    QString outputText() const;

    const MergeProblem &problem;
    const MergeRequest &request;
    const MergeOutputConfig &output;
    const MergePlan &plan;
};

// Why what follows "IMAGE@" names no offset.
QString ProblemWords::offsetText() const
{
    const QString path = typedPath(problem.image);
    const QString &offset = problem.text;
    switch (problem.code) {
    case MergeProblemCode::OffsetTooHigh:
        return QStringLiteral("invalid offset '%1' for %2: the highest offset is %3")
                .arg(offset, path, hexText(quint64(problem.limit)));
    case MergeProblemCode::RegionNeedsLayout:
        return QStringLiteral("%1@%2: a region name needs --layout FILE, the table that names "
                              "the regions")
                .arg(path, offset);
    case MergeProblemCode::UnknownRegion: {
        QStringList names;
        for (const FlashRegion &region : plan.flash.regions)
            names.append(region.name);
        return QStringLiteral("%1@%2: --layout has no region '%2'; its regions: %3")
                .arg(path, offset, names.join(QLatin1String(", ")));
    }
    default:
        break;
    }
    return QStringLiteral("invalid offset '%1' for %2 (%3)")
            .arg(offset, path,
                 plan.flash.regions.isEmpty() ? QStringLiteral("decimal or 0x...")
                                              : QStringLiteral("decimal, 0x... or a region of "
                                                               "--layout"));
}

// Where an input was to start, and why it cannot.
QString ProblemWords::placementText() const
{
    const QString base = hexText(quint64(problem.limit));
    switch (problem.code) {
    case MergeProblemCode::BelowBase:
        return nameOf(problem.image) + QStringLiteral(": starts at %1, below the base %2")
                                               .arg(hexText(problem.value), hexText(problem.limit));
    case MergeProblemCode::RegionBelowBase:
        return QStringLiteral("%1@%2: region %3 lies below the base %4")
                .arg(nameOf(problem.image), region().name, regionText(region()), base);
    case MergeProblemCode::NothingKept:
        return nameOf(problem.image)
                + QStringLiteral(": --crop and --exclude leave nothing of it");
    case MergeProblemCode::FirstNotAtBase:
        return nameOf(problem.image)
                + QStringLiteral(": the first image must start at the base %1, not %2 above it")
                          .arg(hexText(problem.limit), hexText(problem.value));
    default:
        break;
    }
    return QStringLiteral("%1@%2: FIRST starts at offset 0, the base %3, but region %4 does not; "
                          "--base %5 starts it there")
            .arg(nameOf(problem.image), region().name, base, regionText(region()),
                 hexText(quint64(region().range.begin)));
}

// What the placed images do not fit: each other, the header block, the padding, the flash.
QString ProblemWords::layoutText() const
{
    switch (problem.code) {
    case MergeProblemCode::PadTooSmall:
        return QStringLiteral("--pad-to %1: %2 bytes too small for the merged image of %3 bytes")
                .arg(sizeText(problem.limit), sizeText(problem.value - problem.limit),
                     sizeText(problem.value));
    case MergeProblemCode::OutOfOrder:
        return QStringLiteral("%1 starts before %2, the image before it; offsets must ascend")
                .arg(sideText(problem.image), sideText(problem.other));
    case MergeProblemCode::Overlap:
        return QStringLiteral("%1 overlaps %2; --overlap identical or replace merges what both "
                              "supply")
                .arg(sideText(problem.image), sideText(problem.other));
    case MergeProblemCode::HeaderBlock:
        return where(problem.image)
                + QStringLiteral(": starts inside the header block (bytes 372 to 383), which the "
                                 "first image of %1 bytes leaves open; start it at %2 or above")
                          .arg(image(0).size)
                          .arg(HeaderEnd);
    case MergeProblemCode::TooLarge:
        return where(problem.image)
                + QStringLiteral(": the merged image would exceed %1 bytes").arg(problem.limit);
    case MergeProblemCode::ShortForHeader:
        return QStringLiteral("the image is %1 bytes; the header block needs %2: add --pad-to %2, "
                              "or --no-header")
                .arg(problem.value)
                .arg(problem.limit);
    case MergeProblemCode::RegionOverflow:
    case MergeProblemCode::RegionCrosses:
        return regionProblemText(problem, typedPath(problem.image), plan);
    case MergeProblemCode::PastFlash:
        return where(problem.image)
                + QStringLiteral(": ends %1 bytes past the flash size %2")
                          .arg(sizeText(problem.value), sizeText(problem.limit));
    case MergeProblemCode::PaddingPastFlash:
        return QStringLiteral("--pad-to %1: ends %2 bytes past the flash size %3")
                .arg(sizeText(problem.value), sizeText(problem.value - problem.limit),
                     sizeText(problem.limit));
    case MergeProblemCode::OverlapUnreadable:
        return nameOf(problem.image) + QStringLiteral(": read failed or the file changed");
    case MergeProblemCode::OverlapDiffers:
        return QStringLiteral("%1 differs from %2 at %3, where both supply bytes "
                              "(--overlap identical accepts only equal ones)")
                .arg(sideText(problem.image), sideText(problem.other),
                     hexText(quint64(plan.base + problem.value), 8));
    default:
        break;
    }
    return QString();
}

QString ProblemWords::checksumText() const
{
    const QString name = QStringLiteral("--checksum ") + request.checksums[problem.image].text;
    const StoredChecksum &checksum = plan.layout.checksums[problem.image];
    switch (problem.code) {
    case MergeProblemCode::ChecksumOutsideImage:
        return name + QStringLiteral(": the range and the stored bytes must lie inside the image, "
                                     "addresses %1 to %2; --pad-to makes room")
                              .arg(hexText(quint64(plan.base), 8),
                                   hexText(quint64(plan.base + problem.value), 8));
    case MergeProblemCode::ChecksumOwnBytes:
        return name + QStringLiteral(": the range holds the checksum's own stored bytes");
    case MergeProblemCode::ChecksumHeaderBlock:
        return name + QStringLiteral(": meets the header block (offsets 372 to 383), stamped after "
                                     "it; --no-header keeps those bytes");
    case MergeProblemCode::ChecksumOverData:
        return name + QStringLiteral(": the stored bytes at %1 would replace input data; "
                                     "--force-checksum replaces them")
                              .arg(hexText(quint64(plan.base + checksum.at), 8));
    case MergeProblemCode::ChecksumOtherStoredBytes:
        return name + QStringLiteral(": meets the stored bytes of --checksum %1; a range may hold "
                                     "only the whole stored bytes of a checksum given before it")
                              .arg(request.checksums[problem.other].text);
    default:
        break;
    }
    return name + QStringLiteral(": %1 takes whole 32-bit words, and the range is %2")
                          .arg(QLatin1String(checksum.algorithm->name),
                               countedText(checksum.range.size(), "byte", "bytes"));
}

// What --align, --byte-swap and the output's words ask of a run that cannot have it.
QString ProblemWords::alignmentText() const
{
    const QString option = output.align >= output.byteSwap
            ? QStringLiteral("--align %1").arg(output.align)
            : QStringLiteral("--byte-swap %1").arg(output.byteSwap);
    const QString run = rangeText(problem.range.shifted(plan.base));
    switch (problem.code) {
    case MergeProblemCode::AlignSwapBase:
        return QStringLiteral("--byte-swap %1: the base %2 is not a multiple of %1, and words "
                              "count from address 0")
                .arg(output.byteSwap)
                .arg(hexText(quint64(problem.value)));
    case MergeProblemCode::AlignBelowBase:
        return QStringLiteral("%1: the run %2 would be padded below the base %3")
                .arg(option, run, hexText(quint64(plan.base)));
    case MergeProblemCode::AlignPastFlash:
        return QStringLiteral("%1: the run %2 would be padded past the flash size %3")
                .arg(option, run, sizeText(problem.limit));
    case MergeProblemCode::AlignIntoRemoved:
        return QStringLiteral("%1: the run %2 would be padded into bytes that --crop or "
                              "--exclude removes")
                .arg(option, run);
    case MergeProblemCode::AlignRegionStart:
        return QStringLiteral("--align %1: region %2 does not start on a multiple of %1")
                .arg(output.align)
                .arg(regionText(region()));
    default:
        break;
    }
    return output.path
            + (output.sparse ? QStringLiteral(": the run %1 starts or ends inside a %2-byte word "
                                              "of the format; --align %2 pads it")
                             : QStringLiteral(": the image %1 ends inside a %2-byte word of the "
                                              "format; --pad-to a multiple of %2 pads it"))
                      .arg(run)
                      .arg(problem.value);
}

// What OUT cannot be: outside its format's addresses, without a UF2 family, an input.
QString ProblemWords::outputText() const
{
    switch (problem.code) {
    case MergeProblemCode::PastAddressRange:
        return output.path
                + QStringLiteral(": the image would end at address %1, past the "
                                 "%2-bit range of the format")
                          .arg(hexText(problem.value))
                          .arg(problem.limit);
    case MergeProblemCode::StartPastRange:
        return output.path
                + QStringLiteral(": the start address %1 does not fit the %2-bit "
                                 "address of the termination record")
                          .arg(hexText(problem.value))
                          .arg(problem.limit);
    case MergeProblemCode::Uf2NoFamily:
        return QStringLiteral("a UF2 OUT needs --uf2-family NAME|0xID, since no UF2 input carries "
                              "a family ('quorvel-cli help uf2' lists the names)");
    case MergeProblemCode::Uf2SeveralFamilies: {
        QStringList names;
        for (const quint32 family : plan.uf2Families)
            names.append(uf2FamilyText(family));
        return QStringLiteral("the UF2 inputs carry several families (%1); --uf2-family names the "
                              "one OUT is written with")
                .arg(spokenList(names));
    }
    case MergeProblemCode::OutputIsDirectory:
        return output.path + QStringLiteral(": is a directory");
    default:
        break;
    }
    return output.path + QStringLiteral(": would overwrite one of the input images");
}

QString ProblemWords::text() const
{
    switch (problem.code) {
    case MergeProblemCode::None:
    case MergeProblemCode::Cancelled:
        return QString();
    case MergeProblemCode::LayoutUnreadable:
        return request.config.layoutPath + QStringLiteral(": ") + readProblemText(problem.read);
    case MergeProblemCode::LayoutFaults:
        return layoutFaultTexts(request.config.layoutPath, plan.flash)
                .join(QLatin1String("\nquorvel-cli: merge: "));
    case MergeProblemCode::OffsetTooHigh:
    case MergeProblemCode::RegionNeedsLayout:
    case MergeProblemCode::UnknownRegion:
    case MergeProblemCode::InvalidOffset:
        return offsetText();
    case MergeProblemCode::InputUnreadable:
        return inputProblemText(plan.inputs[problem.image]);
    case MergeProblemCode::BelowBase:
    case MergeProblemCode::RegionBelowBase:
    case MergeProblemCode::NothingKept:
    case MergeProblemCode::FirstNotAtBase:
    case MergeProblemCode::FirstRegionNotAtBase:
        return placementText();
    case MergeProblemCode::PadTooSmall:
    case MergeProblemCode::OutOfOrder:
    case MergeProblemCode::Overlap:
    case MergeProblemCode::HeaderBlock:
    case MergeProblemCode::TooLarge:
    case MergeProblemCode::ShortForHeader:
    case MergeProblemCode::RegionOverflow:
    case MergeProblemCode::RegionCrosses:
    case MergeProblemCode::PastFlash:
    case MergeProblemCode::PaddingPastFlash:
    case MergeProblemCode::OverlapUnreadable:
    case MergeProblemCode::OverlapDiffers:
        return layoutText();
    case MergeProblemCode::ChecksumOutsideImage:
    case MergeProblemCode::ChecksumOwnBytes:
    case MergeProblemCode::ChecksumHeaderBlock:
    case MergeProblemCode::ChecksumOverData:
    case MergeProblemCode::ChecksumOtherStoredBytes:
    case MergeProblemCode::ChecksumNotWholeWords:
        return checksumText();
    case MergeProblemCode::AlignSwapBase:
    case MergeProblemCode::AlignBelowBase:
    case MergeProblemCode::AlignPastFlash:
    case MergeProblemCode::AlignIntoRemoved:
    case MergeProblemCode::AlignRegionStart:
    case MergeProblemCode::AlignCutsWord:
        return alignmentText();
    case MergeProblemCode::PastAddressRange:
    case MergeProblemCode::StartPastRange:
    case MergeProblemCode::Uf2NoFamily:
    case MergeProblemCode::Uf2SeveralFamilies:
    case MergeProblemCode::OutputIsDirectory:
    case MergeProblemCode::OutputIsInput:
        return outputText();
    }
    return QString();
}

} // namespace

QString mergeProblemText(const MergeProblem &problem, const MergeRequest &request,
                         const MergePlan &plan)
{
    return ProblemWords(problem, request, plan).text();
}

QStringList mergeReadWarnings(const MergeRequest &request, const MergePlan &plan)
{
    QStringList warnings;
    for (const InputImage &input : plan.inputs) {
        warnings += readWarnings(input);
        for (const ByteRange &range : input.rewritten) {
            if (request.config.overlap == OverlapPolicy::Replace)
                warnings.append(QStringLiteral("%1: later records replace what earlier ones wrote "
                                               "at %2 (%3)")
                                        .arg(input.shownPath(), rangeText(range),
                                             countedText(range.size(), "byte", "bytes")));
        }
    }
    for (const ImageOverlap &overlap : plan.replaced)
        warnings.append(QStringLiteral("%1 replaces %2 at %3 (%4)")
                                .arg(plan.layout.images[overlap.later].shownPath(),
                                     plan.layout.images[overlap.earlier].shownPath(),
                                     rangeText(overlap.range.shifted(plan.base)),
                                     countedText(overlap.range.size(), "byte", "bytes")));
    return warnings;
}
